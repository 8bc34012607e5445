// qt-table-fixture: a window with a table of known cells, for testing a reader of tables.
//
//   qt-table-fixture [--rows N] [--virtual]
//
// The window is titled "Table fixture"; its QTableView has the accessible name "Members" and
// the columns "#", "Name" and "Size". Row i (1 to N, 2000 by default) holds
//   i    "файл-i.txt" when i is odd, else "member-i.dat"    i * 37
// so a test writes the same lines with awk and compares. The cells live in a
// QStandardItemModel, or with --virtual in a model that makes each cell's text only when it is
// asked for (as a long archive's table does). The application's name, as accessibility tools
// see it, is "qt-table-fixture". The program runs until it is ended (a signal).
#include <QAbstractTableModel>
#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <cstdio>

#include "ToolOptions.h"

namespace {

const QStringList kHeaders{"#", "Name", "Size"};

QString Cell(int row, int column) {
    const int i = row + 1;
    switch (column) {
        case 0:
            return QString::number(i);
        case 1:
            return i % 2 ? QString("файл-%1.txt").arg(i) : QString("member-%1.dat").arg(i);
        default:
            return QString::number(i * 37);
    }
}

class VirtualModel : public QAbstractTableModel {
  public:
    VirtualModel(int rows, QObject* parent) : QAbstractTableModel(parent), rows_(rows) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(kHeaders.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return Cell(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return kHeaders.value(section);
    }

  private:
    int rows_;
};

QAbstractItemModel* StoredModel(int rows, QObject* parent) {
    auto* model = new QStandardItemModel(rows, int(kHeaders.size()), parent);
    model->setHorizontalHeaderLabels(kHeaders);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kHeaders.size(); ++c)
            model->setItem(r, c, new QStandardItem(Cell(r, c)));
    return model;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("qt-table-fixture");
    ToolOptions options(app.arguments(), {"--rows"}, {"--virtual"});
    const int rows = options.Value("--rows", "2000").toInt();
    if (!options.Ok() || !options.Positional().isEmpty() || rows < 0) {
        std::fprintf(stderr, "usage: qt-table-fixture [--rows N] [--virtual]\n");
        return 2;
    }
    QTableView table;
    table.setWindowTitle("Table fixture");
    table.setAccessibleName("Members");
    if (options.Has("--virtual"))
        table.setModel(new VirtualModel(rows, &table));
    else
        table.setModel(StoredModel(rows, &table));
    table.setGeometry(0, 0, 500, 400);
    table.show();
    return app.exec();
}

// The command line of the Qt test tools: positional arguments, options that take one value
// ("--log FILE") and options that take none ("--virtual"). Anything else makes the line wrong,
// and the tool prints its usage.
#pragma once

#include <QFile>
#include <QPoint>
#include <QStringList>

class ToolOptions {
  public:
    // arguments as QCoreApplication::arguments() gives them (the program first).
    ToolOptions(const QStringList& arguments, const QStringList& valued,
                const QStringList& flags = {}) {
        for (int i = 1; i < arguments.size(); ++i) {
            const QString& a = arguments[i];
            if (!a.startsWith("--")) {
                positional_ << a;
            } else if (flags.contains(a)) {
                names_ << a;
                values_ << QString();
            } else if (valued.contains(a) && i + 1 < arguments.size()) {
                names_ << a;
                values_ << arguments[++i];
            } else {
                ok_ = false;
            }
        }
    }
    bool Ok() const { return ok_; }
    const QStringList& Positional() const { return positional_; }
    bool Has(const QString& name) const { return names_.contains(name); }
    QString Value(const QString& name, const QString& otherwise = {}) const {
        const qsizetype i = names_.lastIndexOf(name);
        return i < 0 ? otherwise : values_[i];
    }
    // "X,Y".
    QPoint Point(const QString& name, QPoint otherwise) const {
        const QStringList xy = Value(name).split(',');
        return xy.size() == 2 ? QPoint(xy[0].toInt(), xy[1].toInt()) : otherwise;
    }
    // The tool's log: the file of --log, appended to, or else standard output.
    bool OpenLog(QFile& log) const {
        if (!Has("--log")) return log.open(stdout, QIODevice::WriteOnly);
        log.setFileName(Value("--log"));
        return log.open(QIODevice::Append | QIODevice::Text);
    }

  private:
    bool ok_ = true;
    QStringList positional_, names_, values_;
};

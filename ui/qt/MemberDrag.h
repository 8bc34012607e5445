// What a drag out of the archive window carries: the members it drags, offered as files
// (text/uri-list) but written only when the drop asks for the data, into a folder of the drag's
// own (TArchiveWindow::DragFiles; the window keeps them until it closes, since receivers copy
// them after the drop). A drag that no one drops writes nothing.
#pragma once

#include <QMimeData>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelvorn_ui {

// A path as a file: URL and back, byte for byte (a name that is not UTF-8 keeps its bytes,
// percent-encoded). LocalPath of a URL that is no local file is "".
QUrl FileUrl(const std::string& path);
std::string LocalPath(const QUrl& url);

class TMemberDrag final : public QMimeData {
    Q_OBJECT

  public:
    // `files`: writes the drag's files and returns their paths (blocking; the same paths
    // again when asked twice); `origin`: the widget the drag starts from, which refuses it.
    TMemberDrag(std::function<std::vector<std::string>()> files, const QObject* origin);

    const QObject* Origin() const { return origin_; }

    bool hasFormat(const QString& mimeType) const override;
    QStringList formats() const override;

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

  private:
    std::function<std::vector<std::string>()> files_;
    const QObject* origin_;
};

}  // namespace kelvorn_ui

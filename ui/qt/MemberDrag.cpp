/*
 * Converts paths to file URLs and back as raw bytes, and serves a drag's URL list on demand. The
 * format is announced from the start, but the files function runs only when retrieveData is asked
 * for it.
 */
#include "MemberDrag.h"

namespace kelvorn_ui {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

}  // namespace

QUrl FileUrl(const std::string& path) {
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"));
}

std::string LocalPath(const QUrl& url) {
    if (!url.isLocalFile()) return "";
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

TMemberDrag::TMemberDrag(std::function<std::vector<std::string>()> files, const QObject* origin)
    : files_(std::move(files)), origin_(origin) {}

bool TMemberDrag::hasFormat(const QString& mimeType) const {
    return mimeType == kUriList;
}

QStringList TMemberDrag::formats() const {
    return {kUriList};
}

QVariant TMemberDrag::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != kUriList) return {};
    QList<QUrl> urls;
    for (const std::string& path : files_()) urls << FileUrl(path);
    // Bytes or text get the list's written form, one encoded URL to a line ending in CR LF; other
    // types get QUrl variants.
    if (type.id() == QMetaType::QByteArray || type.id() == QMetaType::QString) {
        QByteArray list;
        for (const QUrl& url : urls) list += url.toEncoded() + "\r\n";
        return list;
    }
    QVariantList list;
    for (const QUrl& url : urls) list << url;
    return list;
}

}  // namespace kelvorn_ui

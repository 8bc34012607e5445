#include "FormSupport.h"

#include <QGroupBox>

namespace kelvorn_ui {

void PlaceInClientArea(QGroupBox* group) {
    // The client area lies below the caption's line even when the group shows no caption.
    const QString title = group->title();
    if (title.isEmpty()) group->setTitle(QStringLiteral(" "));
    const QPoint origin = group->contentsRect().topLeft();
    group->setTitle(title);
    for (QWidget* child : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->move(child->pos() + origin);
}

}  // namespace kelvorn_ui

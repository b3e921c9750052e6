#include "platform/ui/lazypage.h"

#include "platform/ui/commandkeys.h"

#include <QVBoxLayout>

#include <utility>

LazyPage::LazyPage(const char* objectName, Builder build, QWidget* parent) : QWidget(parent), build_(std::move(build))
{
    setObjectName(QString::fromLatin1(objectName));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

QWidget* LazyPage::content()
{
    if (content_) return content_;
    Q_ASSERT_X(build_, "LazyPage", "a builder asked for its own page");
    const Builder build = std::exchange(build_, nullptr);
    content_ = build(this);
    layout()->addWidget(content_);
    // Its buttons take their keys as the window's did when it opened.
    if (HasCommandKeys(this)) GiveCommandKeys(content_);
    Q_EMIT built(content_);
    return content_;
}

// Made before the holder shows: the content then shows with it, laid out
// in the same pass.
void LazyPage::setVisible(bool visible)
{
    if (visible && !content_) content();
    QWidget::setVisible(visible);
}

// Shown with its window without being shown itself (a holder never hidden):
// made now, and shown, its window being visible already.
void LazyPage::showEvent(QShowEvent* e)
{
    if (!content_) content()->show();
    QWidget::showEvent(e);
}

void BuildLazyPages(const QWidget* root)
{
    // Each page made may hold pages of its own: look again until none is left.
    for (bool made = true; made;) {
        made = false;
        for (LazyPage* page : root->findChildren<LazyPage*>())
            if (!page->isBuilt()) {
                page->content();
                made = true;
            }
    }
}

#pragma once
// A page (or panel) whose widgets are made the first time they are needed:
// when the page is first shown, or when code asks for its content (to fill
// it, read it or connect to it). A window with many pages then opens with
// only the widgets it shows, and a page never opened costs nothing.
//
// The holder stands in the stack (or the layout) in the page's place from
// the start; the content is made inside it, filling it, so the holder's
// place, index and visibility are the page's.

#include <QWidget>

#include <functional>

class LazyPage : public QWidget {
    Q_OBJECT
public:
    // Makes the content as a child of the holder it is given.
    using Builder = std::function<QWidget*(QWidget* holder)>;
    LazyPage(const char* objectName, Builder build, QWidget* parent = nullptr);

    bool isBuilt() const { return content_ != nullptr; }
    // The content, made now when it was not yet.
    QWidget* content();
    template <typename Page> Page* contentAs() { return static_cast<Page*>(content()); }
    // The content when it has been made, else null: for code that has
    // nothing to do on a page never opened.
    QWidget* builtContent() const { return content_; }

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* e) override;

Q_SIGNALS:
    // The content was just made (once).
    void built(QWidget* content);

private:
    Builder build_;
    QWidget* content_ = nullptr;
};

// Makes every page under the widget that was not made yet, pages inside
// those pages included: for a caller that reaches widgets by their object
// name without opening their page first.
void BuildLazyPages(const QWidget* root);

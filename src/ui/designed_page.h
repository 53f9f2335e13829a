#pragma once

#include <QTabWidget>
#include <QWidget>

#include <vector>

namespace lorvane::ui {

// The designed size of the tab control that holds the pages.
inline constexpr QSize DesignedTabsSize(928, 664);

// A tab page whose controls stand at fixed designed places. The design measures every place
// from the tab control's corner, tab bar included, while a page starts below the tab bar; the
// controls therefore sit on a canvas that is shifted by the page's own offset, so each control
// keeps its designed rectangle as its geometry.
class DesignedPage : public QWidget {
    Q_OBJECT

public:
    explicit DesignedPage(QWidget* parent = nullptr);

    // The parent for every control placed by design coordinates.
    QWidget* canvas() const { return m_canvas; }

    // Shifts the canvas so that design point (0, 0) is the tab control's corner.
    void alignTo(QPoint pageOffsetInTabs);

protected:
    // Names the control, puts it on the canvas at its designed place and returns it.
    template <typename Control>
    Control* place(Control* control, const QString& objectName, int x, int y, int width, int height)
    {
        placeWidget(control, objectName, QRect(x, y, width, height));
        return control;
    }

private:
    void placeWidget(QWidget* control, const QString& objectName, const QRect& designed);

    QWidget* m_canvas;
};

// The tab control: re-aligns its pages whenever it lays them out anew.
class PageTabs : public QTabWidget {
    Q_OBJECT

public:
    explicit PageTabs(QWidget* parent = nullptr);

    void addPage(DesignedPage* page, const QString& caption);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void alignPages();

    std::vector<DesignedPage*> m_pages;
};

} // namespace lorvane::ui

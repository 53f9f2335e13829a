#pragma once

#include "ui/designed_page.h"

class QTimer;

namespace lorvane::ui {

// Page 5, " 升　　级 ": version information and the self-update controls, which come to life
// with the self-update; until then the page shows its designed state.
class UpdatePage : public DesignedPage {
public:
    explicit UpdatePage(QWidget* parent = nullptr);

private:
    QTimer* m_progressTimer;
};

} // namespace lorvane::ui

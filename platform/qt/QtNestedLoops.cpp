// Ending the nested Qt loops of the platform's services.
#include "platform/qt/QtNestedLoops.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace vantorel::qt {

NestedLoops& NestedLoops::Instance() {
    static NestedLoops instance;
    return instance;
}

void NestedLoops::EndAll() {
    // Collected first: ending one dialog changes the list of top-level widgets.
    std::vector<QPointer<QDialog>> dialogs;
    if (qApp) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(top);
            if (dialog && dialog->isVisible() && dialog->isModal()) dialogs.emplace_back(dialog);
        }
    }
    for (const QPointer<QDialog>& dialog : dialogs)
        if (dialog) dialog->done(QDialog::Rejected);
    emit EndRequested();
}

}  // namespace vantorel::qt

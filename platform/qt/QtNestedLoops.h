// The nested Qt loops that the platform's services run (a message box, the
// colour chooser, the password prompt) end when the program is asked to
// close from outside (a termination signal), so that the neutral loop turns
// again and closes its forms in order.
#pragma once

#include <QObject>

namespace vantorel::qt {

class NestedLoops final : public QObject {
    Q_OBJECT

public:
    static NestedLoops& Instance();

    // Ends every modal Qt dialog that shows (rejected) and tells the loops
    // that are no dialog through EndRequested().
    void EndAll();

signals:
    void EndRequested();
};

}  // namespace vantorel::qt

// The application object: its title and initialisation, the forms it owns,
// the message loop (posted messages, input, repaints, timers, the idle hook,
// nested modal loops) and the two error reports (the standard error box for
// errors inside the message loop, the last-chance report for errors outside it).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"

namespace vantorel {

class TForm;
class TTimer;

// The idle hook. The loop sets `done` to true before the call; while it is
// still true after the call, the loop waits for the next message, input or
// timer; left false, the loop calls the hook again as soon as nothing waits.
using TIdleEvent = std::function<void(bool& done)>;

// The message loop, turn by turn, in the order of a Windows message loop:
//   1. one posted message (to its form's handler for its number);
//   2. else one input event from the backend (keys and pointer to the form;
//      while a modal form is shown only that form and the forms whose popup
//      parent it is take input; a change of the monitors goes to every form
//      as the message WM_DISPLAYCHANGE);
//   3. else the pending repaints of every form, and the presentation of what
//      changed in their pixels;
//   4. else one due timer (the earliest due first);
//   5. else the idle hook, then the wait of the done flag.
// So everything that waits, a repaint caused by a step included, is served
// before the next idle call. An error (std::exception) that escapes a handler
// goes to ShowException, the handler is abandoned and the loop goes on.
//
// Idle pump and frame pacing. The loop never spins on its own: with done left
// true and nothing posted it sleeps until the next input or timer. So an idle
// hook that posts work only while work can change something costs no CPU when
// it has nothing to do; it asks for more by posting (or by leaving done false).
// While the work draws, the loop paces it to the display: after a turn in which
// a form's pixels were presented, the next idle call waits until the backend's
// next display frame after the first presentation of that turn (input and
// timers are served meanwhile; a repaint they cause later in the frame does
// not delay the next step). So drawing steps come at most one per displayed frame, and steps
// that draw nothing still follow back to back. FramePacing = false turns the
// pacing off (idle calls whenever nothing waits).
class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Prepares the application for forms and the message loop.
    void Initialize();
    bool Initialized() const { return initialized_; }

    // The program file's name (without folders), as the reports show it.
    void SetExeName(const std::string& fileName);
    const std::string& ExeName() const { return exeName_; }
    // The file name up to its first full stop, every letter after the first in lower case.
    const std::string& Title() const { return title_; }

    // Standard error box: the message with a full stop, under the title, stop icon, OK.
    void ShowException(const std::exception& error);
    // Last-chance report: "Application Error" box naming kind, module and address.
    void ReportFatal(const std::exception& error);

    // Creates a form owned by the application; the first one becomes the main
    // form. `reference` points at the form before its OnCreate runs (after all
    // its controls exist); when the constructor or OnCreate throws, the form is
    // destroyed, `reference` is cleared and the error goes on to the caller.
    template <class T>
    T& CreateForm(T*& reference);
    // Destroys a form the application owns (not from that form's own handler).
    void DestroyForm(TForm& form);

    TForm* MainForm() const { return mainForm_; }
    // The form that has the focus among the application's forms, if any.
    TForm* ActiveForm() const { return activeForm_; }

    // Shows the main form (which activates it) and runs the loop until the
    // main form has closed or Terminate was called.
    void Run();
    // Shows the main form, as Run does before its loop.
    void ShowMainForm();
    // Serves everything that waits (steps 1 to 4 above) and returns; never
    // waits and never calls the idle hook.
    void ProcessMessages();
    // One turn of the loop (steps 1 to 5), waiting when the done flag says so.
    void HandleMessage();
    // Serves one waiting thing (steps 1 to 4); false when nothing waits.
    bool ProcessOne();
    // Ends Run and every modal loop (a modal showing ends with mrCancel).
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // How many loops (Run, modal showings) are running, one inside the other.
    int LoopDepth() const { return loopDepth_; }

    // Copied for each call, so it may replace or remove itself; keep it small
    // (a function, or a lambda holding a pointer or two) so that the copy
    // allocates nothing.
    TIdleEvent OnIdle;
    bool FramePacing = true;

    // Queues a message for the form and returns at once; it is dropped when
    // the form no longer exists at its turn.
    void PostMessage(const TForm& form, std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

    // The backend's clock (0 without a backend).
    TMilliseconds Now() const;

    // Destroys every form, clears the queue, the idle hook, the initialisation
    // and every loop state: the application as at the program's start (the
    // program file's name and the title kept).
    void Reset();

    // For forms and timers (Forms.cpp, Timer.cpp).
    void RegisterForm(TForm& form);
    void UnregisterForm(TForm& form);
    TForm* FindForm(TWindowId window) const;
    void RegisterTimer(TTimer& timer);
    void UnregisterTimer(TTimer& timer);
    void ActivateForm(TForm& form);
    void FormHidden(TForm& form);
    // A backend that is going away: every form with a window on it keeps its
    // pixels in its own memory and has no window any more. Backends whose
    // windows hold memory (CreateSurface) call it first in their destructor.
    void BackendClosing(const IBackend& backend);
    bool TakesInput(const TForm& form) const;
    int RunModal(TForm& form);
    void ReleaseLater(TForm& form);
    TForm* CaptureForm() const { return captureForm_; }
    void SetCaptureForm(TForm* form) { captureForm_ = form; }
    void NotePresented();
    // Runs a handler; an error it raises goes to ShowException, except a
    // fatal one, which leaves the loop for the last-chance report.
    template <class F>
    void Guard(F&& handler) {
        try {
            handler();
        } catch (const EFatalError&) {
            throw;
        } catch (const std::exception& error) {
            ShowException(error);
        }
    }

private:
    void Adopt(std::unique_ptr<TForm> form);
    void Idle();
    bool ServePosted();
    bool ServeInput();
    bool ServePaints();
    bool ServeTimer();
    bool WorkWaiting() const;
    TMilliseconds NextTimerDue() const;
    void Wait(TMilliseconds deadline);
    void ReleasePending();

    bool initialized_ = false;
    std::string exeName_ = "vantorel02";
    std::string title_ = "vantorel02";

    std::vector<TForm*> forms_;                 // every live form, in creation order
    std::vector<std::unique_ptr<TForm>> owned_;  // the forms the application owns
    std::vector<TForm*> releasing_;             // owned forms to destroy at the next turn
    std::vector<TTimer*> timers_;
    std::vector<TForm*> modal_;                 // modal showings, innermost last
    TForm* mainForm_ = nullptr;
    TForm* activeForm_ = nullptr;
    TForm* captureForm_ = nullptr;
    bool terminated_ = false;
    int loopDepth_ = 0;
    std::uint64_t timerOrder_ = 0;
    TWindowId nextFormId_ = 0;

    // Posted messages: a ring that grows only when full.
    std::vector<TMessage> posted_;
    std::size_t postedHead_ = 0;
    std::size_t postedCount_ = 0;

    bool presentedSinceIdle_ = false;
    TMilliseconds lastPresent_ = 0;
};

extern TApplication Application;

template <class T>
T& TApplication::CreateForm(T*& reference) {
    reference = nullptr;
    auto form = std::make_unique<T>();
    T& created = *form;
    reference = &created;
    try {
        Adopt(std::move(form));
    } catch (...) {
        reference = nullptr;
        throw;
    }
    return created;
}

// Texts of the two reports, exposed for the tests and the backends.
std::string TitleFromFileName(const std::string& fileName);
std::string FatalReportText(const std::exception& error, const std::string& module);

}  // namespace vantorel

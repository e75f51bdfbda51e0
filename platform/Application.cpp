// The application object: title, error reports, the forms it owns and the
// message loop with its posted messages, input, repaints, timers, idle hook
// and modal loops.
#include "platform/Application.h"

#include <algorithm>
#include <cstdio>

#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/FramePacer.h"
#include "platform/Platform.h"
#include "platform/Timer.h"

namespace vantorel {

// Runs the program on one thread of turns: each turn serves a single posted message, input event,
// round of repaints or due timer, and falls through to the idle hook only when none of these was
// there. Modal showings run the same turn inside a handler, so nested loops share one queue, one
// timer list and one pacing state. Messages and events name their form by id, looked up at the
// moment of delivery. Handlers run through Guard, which turns an ordinary error into an error box
// and lets a fatal one leave the loops.
TApplication Application;

namespace {

const char* KindOf(const std::exception& error) {
    if (auto* own = dynamic_cast<const Exception*>(&error)) return own->ClassName();
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "EOutOfMemory";
    return "Exception";
}

// An error that is not of our Exception type carries no address, so the fatal report shows it as
// all zeros.
std::uintptr_t AddressOf(const std::exception& error) {
    if (auto* own = dynamic_cast<const Exception*>(&error)) return own->Address();
    return 0;
}

std::string MessageOf(const std::exception& error) {
    if (auto* own = dynamic_cast<const Exception*>(&error)) return own->Message();
    return error.what();
}

void Show(const std::string& title, const std::string& text) {
    if (Platform.MessageBoxes) {
        Platform.MessageBoxes->ShowMessageBox(title, text, MessageIcon::Stop);
    } else {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
}

// A loop level: counted while it runs.
class LoopLevel {
public:
    // Tied to scope so that the count also falls back when a fatal error leaves the loop as an
    // exception.
    explicit LoopLevel(int& depth) : depth_(depth) { ++depth_; }
    ~LoopLevel() { --depth_; }
    LoopLevel(const LoopLevel&) = delete;
    LoopLevel& operator=(const LoopLevel&) = delete;

private:
    int& depth_;
};

}  // namespace

// "SAVER.EXE" gives "Saver". Without a full stop find returns npos and the whole name is kept.
// Only the letters A to Z are lowered, whatever the locale.
std::string TitleFromFileName(const std::string& fileName) {
    std::string title = fileName.substr(0, fileName.find('.'));
    for (std::size_t i = 1; i < title.size(); ++i) {
        if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
    }
    return title;
}

std::string FatalReportText(const std::exception& error, const std::string& module) {
    // Two hex digits for each byte of an address and the closing null: 17 characters where
    // pointers have 8 bytes, so 0x401A2C prints as 0000000000401A2C.
    char address[2 * sizeof(std::uintptr_t) + 1];
    std::snprintf(address, sizeof address, "%0*llX", static_cast<int>(2 * sizeof(std::uintptr_t)),
                  static_cast<unsigned long long>(AddressOf(error)));
    return "Exception " + std::string(KindOf(error)) + " in module " + module + " at " + address + ".\n" +
           WithFullStop(MessageOf(error));
}

TApplication::TApplication() = default;

TApplication::~TApplication() {
    // Forms first: their timers and windows unregister from the rest.
    while (!owned_.empty()) owned_.pop_back();
}

void TApplication::Initialize() { initialized_ = true; }

void TApplication::SetExeName(const std::string& fileName) {
    exeName_ = fileName;
    title_ = TitleFromFileName(fileName);
}

void TApplication::ShowException(const std::exception& error) { Show(title_, WithFullStop(MessageOf(error))); }

void TApplication::ReportFatal(const std::exception& error) {
    Show("Application Error", FatalReportText(error, exeName_));
}

// ---- forms ----------------------------------------------------------------

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    // Taken before the move, which leaves `form` empty.
    TForm& adopted = *form;
    owned_.push_back(std::move(form));
    const bool becameMain = mainForm_ == nullptr;
    // Set before OnCreate, so the handler already finds its form as MainForm; a failing OnCreate
    // undoes it below.
    if (becameMain) mainForm_ = &adopted;
    try {
        if (adopted.OnCreate) adopted.OnCreate();
    } catch (...) {
        if (becameMain) mainForm_ = nullptr;
        DestroyForm(adopted);
        throw;
    }
}

void TApplication::DestroyForm(TForm& form) {
    std::erase(releasing_, &form);
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& p) { return p.get() == &form; });
    if (it == owned_.end()) return;
    // The pointer leaves the list before the form dies, so code that the destructor sets off never
    // meets a half-destroyed entry in owned_. A form the application does not own was left alone
    // above.
    std::unique_ptr<TForm> doomed = std::move(*it);
    owned_.erase(it);
    doomed.reset();  // the destructor unregisters it
}

// The form lives until the next ProcessOne, which may come while the current handler is still
// running if that handler starts a modal loop or calls ProcessMessages.
void TApplication::ReleaseLater(TForm& form) {
    if (std::find(releasing_.begin(), releasing_.end(), &form) == releasing_.end()) releasing_.push_back(&form);
}

void TApplication::ReleasePending() {
    // The list is read afresh on each pass, because destroying one form can add or remove entries.
    while (!releasing_.empty()) {
        TForm* form = releasing_.back();
        releasing_.pop_back();
        DestroyForm(*form);
    }
}

// The first id is 1, so an event whose Window kept its default of 0 finds no form.
void TApplication::RegisterForm(TForm& form) {
    // Ids are never reused, so a message for a destroyed form reaches no other.
    form.id_ = ++nextFormId_;
    forms_.push_back(&form);
}

void TApplication::UnregisterForm(TForm& form) {
    std::erase(forms_, &form);
    std::erase(modal_, &form);
    std::erase(releasing_, &form);
    // Run tests this pointer, so the end of the main form ends the program's loop.
    if (mainForm_ == &form) mainForm_ = nullptr;
    if (activeForm_ == &form) activeForm_ = nullptr;
    if (captureForm_ == &form) captureForm_ = nullptr;
}

TForm* TApplication::FindForm(TWindowId window) const {
    for (TForm* form : forms_)
        if (form->id_ == window) return form;
    return nullptr;
}

// Only the innermost showing counts: with A and then B modal, A is refused until B has ended,
// while a form with B as its popup parent is accepted.
bool TApplication::TakesInput(const TForm& form) const {
    if (modal_.empty() || modal_.back() == &form) return true;
    return form.popupParent_ && modal_.back() == form.popupParent_;
}

void TApplication::ActivateForm(TForm& form) {
    if (activeForm_ == &form) return;
    // Set before the handler, so an OnActivate that activates its own form again returns at once
    // instead of recursing.
    activeForm_ = &form;
    if (form.OnActivate) Guard([&] { form.OnActivate(); });
}

void TApplication::BackendClosing(const IBackend& backend) {
    for (TForm* form : forms_) form->BackendClosing(backend);
}

void TApplication::FormHidden(TForm& form) {
    if (activeForm_ == &form) activeForm_ = nullptr;
}

int TApplication::RunModal(TForm& form) {
    TForm* previous = activeForm_;
    modal_.push_back(&form);
    form.modal_ = true;
    // Cleared before Show, so a result that is set while the form is being shown still ends the
    // loop.
    form.modalResult_ = mrNone;
    form.Show();
    {
        LoopLevel level(loopDepth_);
        for (;;) {
            HandleMessage();
            if (FindForm(form.id_) != &form) break;  // destroyed meanwhile
            // Terminate becomes a cancel here, and each nested modal loop sees the flag after its
            // own turn, so they unwind from the inside out.
            if (terminated_) form.modalResult_ = mrCancel;
            if (form.modalResult_ != mrNone) {
                // DoClose may refuse, and the showing then goes on with its result cleared; after
                // Terminate a refusal is overruled.
                if (form.DoClose() || terminated_) break;
                form.modalResult_ = mrNone;  // OnClose kept it open
            }
        }
    }
    if (FindForm(form.id_) != &form) {
        if (previous && FindForm(previous->id_) == previous && previous->Visible()) ActivateForm(*previous);
        return mrCancel;
    }
    const int result = form.modalResult_;
    form.modal_ = false;
    // Removed before the earlier form is activated, so that TakesInput no longer refuses that form
    // on account of this one.
    std::erase(modal_, &form);
    form.Hide();
    if (previous && previous != &form && FindForm(previous->id_) == previous && previous->Visible())
        ActivateForm(*previous);
    return result;
}

// ---- timers ---------------------------------------------------------------

void TApplication::RegisterTimer(TTimer& timer) {
    timer.order_ = ++timerOrder_;
    timers_.push_back(&timer);
}

void TApplication::UnregisterTimer(TTimer& timer) { std::erase(timers_, &timer); }

// With no timer running the result is kNoDeadline, and the wait then lasts until an event comes.
TMilliseconds TApplication::NextTimerDue() const {
    TMilliseconds due = kNoDeadline;
    for (const TTimer* timer : timers_)
        if (timer->Running()) due = std::min(due, timer->due_);
    return due;
}

// Serves one timer a turn, so messages, input and repaints get in between. At time 100, with
// timers due at 90 (order 5), 90 (order 2) and 80 (order 7), the one due at 80 runs first; the tie
// at 90 goes to order 2.
bool TApplication::ServeTimer() {
    const TMilliseconds now = Now();
    TTimer* first = nullptr;
    for (TTimer* timer : timers_) {
        if (!timer->Running() || timer->due_ > now) continue;
        if (!first || timer->due_ < first->due_ || (timer->due_ == first->due_ && timer->order_ < first->order_))
            first = timer;
    }
    if (!first) return false;
    first->Advance(now);
    // The handler may stop, change or destroy its timer: nothing is read after it.
    if (first->OnTimer) Guard([first] { first->OnTimer(); });
    return true;
}

// ---- the loop -------------------------------------------------------------

TMilliseconds TApplication::Now() const { return Platform.Backend ? Platform.Backend->Now() : 0; }

void TApplication::PostMessage(const TForm& form, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // Also true for the empty ring at the start (0 == 0), so the first post makes 16 places and
    // the modulo below never divides by zero.
    if (postedCount_ == posted_.size()) {
        // Full: unroll the ring into a larger one.
        std::vector<TMessage> larger(std::max<std::size_t>(16, posted_.size() * 2));
        // Oldest first: with 16 places and the head at 14, entries 14, 15, 0 to 13 move to places
        // 0 to 15.
        for (std::size_t i = 0; i < postedCount_; ++i) larger[i] = posted_[(postedHead_ + i) % posted_.size()];
        posted_ = std::move(larger);
        postedHead_ = 0;
    }
    // With 16 places, the head at 14 and 3 messages waiting, the new one goes to place 17 % 16 =
    // 1.
    posted_[(postedHead_ + postedCount_) % posted_.size()] = {form.id_, msg, wParam, lParam};
    ++postedCount_;
}

bool TApplication::ServePosted() {
    if (postedCount_ == 0) return false;
    // Copied and taken off the ring before dispatch: the handler may post, which can move the
    // ring's memory, or run a nested loop, which must not serve this message again.
    TMessage message = posted_[postedHead_];
    postedHead_ = (postedHead_ + 1) % posted_.size();
    --postedCount_;
    if (TForm* form = FindForm(message.Window)) Guard([&] { form->Dispatch(message); });
    return true;
}

bool TApplication::ServeInput() {
    if (!Platform.Backend) return false;
    TEvent event;
    if (!Platform.Backend->PollEvent(event)) return false;
    if (event.Kind == TEventKind::CaptureLost) {
        captureForm_ = nullptr;
        return true;
    }
    if (event.Kind == TEventKind::DisplayChange) {
        // To every form that exists now; a handler may make or destroy forms.
        std::vector<TWindowId> ids;
        ids.reserve(forms_.size());
        for (const TForm* form : forms_) ids.push_back(form->id_);
        for (const TWindowId id : ids) {
            // Looked up again for each id, since the handler of an earlier form may have destroyed
            // this one.
            TForm* form = FindForm(id);
            if (!form) continue;
            TMessage message{id, WM_DISPLAYCHANGE, 0, 0};
            Guard([&] { form->Dispatch(message); });
        }
        return true;
    }
    TForm* form = FindForm(event.Window);
    // An event for a form that is gone still counts as served, so the loop takes the next event
    // instead of going idle.
    if (!form) return true;
    if (event.Kind == TEventKind::Message) {
        // A message another process posted: served as a posted one.
        TMessage message{event.Window, event.Msg, event.WParam, event.LParam};
        Guard([&] { form->Dispatch(message); });
    } else {
        Guard([&] { form->HandleInput(event); });
    }
    return true;
}

bool TApplication::ServePaints() {
    bool served = false;
    // Goes by index because painting may run handlers that add or remove forms, which would
    // invalidate an iterator.
    for (std::size_t i = 0; i < forms_.size(); ++i)
        if (forms_[i]->PaintPending() && forms_[i]->ServePaint()) served = true;
    return served;
}

void TApplication::NotePresented() {
    // The pace counts from the first presentation after an idle call: the
    // drawing step's. A repaint later in the same turn (a timer's label) shares
    // that display frame and does not push the next step a frame further.
    if (!presentedSinceIdle_) lastPresent_ = Now();
    // Stays set until Idle next reaches its hook: presentations at 100 and 109 with no such call
    // between them leave lastPresent_ at 100.
    presentedSinceIdle_ = true;
}

bool TApplication::WorkWaiting() const {
    if (postedCount_ > 0) return true;
    for (const TForm* form : forms_)
        if (form->PaintPending()) return true;
    return false;
}

bool TApplication::ProcessOne() {
    // Done before anything is served, so a released form is gone before its next message is looked
    // up. A release alone does not count as a served thing.
    ReleasePending();
    return ServePosted() || ServeInput() || ServePaints() || ServeTimer();
}

void TApplication::Wait(TMilliseconds deadline) {
    // Work is checked first because the idle hook may just have posted a message or caused a
    // repaint; the backend knows nothing of either and would sleep on.
    if (Platform.Backend && !WorkWaiting()) Platform.Backend->WaitUntil(deadline);
}

void TApplication::Idle() {
    if (FramePacing && presentedSinceIdle_ && Platform.Backend) {
        const TMilliseconds frame = NextDisplayFrame(lastPresent_, Platform.Backend->RefreshInterval());
        if (Now() < frame) {
            // If the next frame is at 1017 and a timer is due at 1010, this sleeps until 1010 and
            // returns; the timer is served, the next idle turn sleeps until 1017, and only then is
            // the hook called.
            Wait(std::min(frame, NextTimerDue()));
            return;
        }
    }
    // Cleared before the hook, so that what the hook itself presents starts the next pace.
    presentedSinceIdle_ = false;
    // Stays true without a hook, or when the hook fails before changing it, so the loop then
    // sleeps rather than spins.
    bool done = true;
    if (OnIdle) {
        TIdleEvent handler = OnIdle;
        Guard([&] { handler(done); });
    }
    if (done) Wait(NextTimerDue());
}

void TApplication::HandleMessage() {
    if (!ProcessOne()) Idle();
}

void TApplication::ProcessMessages() {
    // Work that arrives meanwhile is served too, so a handler that posts again at every call keeps
    // this from returning.
    while (ProcessOne()) {
    }
}

void TApplication::ShowMainForm() {
    if (mainForm_ && !mainForm_->Visible()) mainForm_->Show();
}

// The terminated flag is not cleared here: after Terminate, a new Run shows the main form and
// returns without a turn until Reset has been called.
void TApplication::Run() {
    ShowMainForm();
    LoopLevel level(loopDepth_);
    while (!terminated_ && mainForm_) HandleMessage();
}

// The id and timer counters run on, so an id from before the reset matches no later form. Forms
// the application does not own stay registered.
void TApplication::Reset() {
    initialized_ = false;
    OnIdle = nullptr;
    while (!owned_.empty()) DestroyForm(*owned_.back());
    releasing_.clear();
    modal_.clear();
    mainForm_ = activeForm_ = captureForm_ = nullptr;
    terminated_ = false;
    // Emptying the queue resets only its positions; the ring keeps its memory for later posts.
    postedHead_ = postedCount_ = 0;
    presentedSinceIdle_ = false;
    lastPresent_ = 0;
    FramePacing = true;
}

}  // namespace vantorel

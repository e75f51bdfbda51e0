// Dialog widgets for the simulated runs: views that only record what they are
// told, texts "typed" into edit boxes, and a colour chooser answering from a
// script. User actions are made as the events a real backend would post.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Dialogs.h"

namespace vantorel {

class TRecordingWidgets final : public IWidgetBackend {
public:
    struct Update {
        std::string Control;  // the control's name; empty for the form
        TControlProperty Property;
    };

    std::unique_ptr<IControlView> CreateFormView(TDialogForm&) override {
        return std::make_unique<View>(*this, std::string());
    }
    std::unique_ptr<IControlView> CreateView(TWinControl& control) override {
        return std::make_unique<View>(*this, control.Name, &control);
    }
    std::optional<TColor> ChooseColor(TColor start) override {
        ColorStarts.push_back(start);
        if (ColorAnswers.empty()) return std::nullopt;
        std::optional<TColor> answer = ColorAnswers.front();
        ColorAnswers.pop_front();
        return answer;
    }

    std::optional<std::string> ChooseFolder(const std::string& start) override {
        FolderStarts.push_back(start);
        if (FolderAnswers.empty()) return std::nullopt;
        std::optional<std::string> answer = FolderAnswers.front();
        FolderAnswers.pop_front();
        return answer;
    }

    // What the user "typed" into an edit box, and the event that tells its form.
    TEvent Type(TEdit& edit, std::string text) {
        Typed[&edit] = std::move(text);
        return NotificationEvent(edit, TNotifyCode::TextEdit);
    }

    std::deque<std::optional<TColor>> ColorAnswers;  // the chooser's answers in turn; nothing = cancel
    std::vector<TColor> ColorStarts;                 // the colour each run started from
    std::deque<std::optional<std::string>> FolderAnswers;  // the folder chooser's answers; nothing = cancel
    std::vector<std::string> FolderStarts;                 // the folder each run opened at
    std::vector<Update> Updates;                     // every property a view was told of
    std::map<const TWinControl*, std::string> Typed;

private:
    class View final : public IControlView {
    public:
        View(TRecordingWidgets& owner, std::string name, const TWinControl* control = nullptr)
            : owner_(owner), name_(std::move(name)), control_(control) {}
        void Update(TControlProperty property) override { owner_.Updates.push_back({name_, property}); }
        std::string EditText() const override {
            auto it = owner_.Typed.find(control_);
            return it == owner_.Typed.end() ? std::string() : it->second;
        }

    private:
        TRecordingWidgets& owner_;
        std::string name_;
        const TWinControl* control_;
    };
};

}  // namespace vantorel

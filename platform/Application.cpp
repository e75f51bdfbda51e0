// The application object's title and error reports.
#include "platform/Application.h"

#include <cstdio>

#include "platform/Exceptions.h"
#include "platform/Platform.h"

namespace vantorel {

TApplication Application;

namespace {

const char* KindOf(const std::exception& error) {
    if (auto* own = dynamic_cast<const Exception*>(&error)) return own->ClassName();
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "EOutOfMemory";
    return "Exception";
}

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

}  // namespace

std::string TitleFromFileName(const std::string& fileName) {
    std::string title = fileName.substr(0, fileName.find('.'));
    for (std::size_t i = 1; i < title.size(); ++i) {
        if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
    }
    return title;
}

std::string FatalReportText(const std::exception& error, const std::string& module) {
    char address[2 * sizeof(std::uintptr_t) + 1];
    std::snprintf(address, sizeof address, "%0*llX", static_cast<int>(2 * sizeof(std::uintptr_t)),
                  static_cast<unsigned long long>(AddressOf(error)));
    return "Exception " + std::string(KindOf(error)) + " in module " + module + " at " + address + ".\n" +
           WithFullStop(MessageOf(error));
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

}  // namespace vantorel

// The application object: its title, initialisation and the two error reports
// (the standard error box for errors inside the message loop, the last-chance
// report for errors outside it).
#pragma once

#include <exception>
#include <string>

namespace vantorel {

class TApplication {
public:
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

private:
    bool initialized_ = false;
    std::string exeName_ = "vantorel02";
    std::string title_ = "vantorel02";
};

extern TApplication Application;

// Texts of the two reports, exposed for the tests and the backends.
std::string TitleFromFileName(const std::string& fileName);
std::string FatalReportText(const std::exception& error, const std::string& module);

}  // namespace vantorel

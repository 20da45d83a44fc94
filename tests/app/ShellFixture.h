#pragma once

#include "app/Quorvane.h"
#include "app/UiPlayerPort.h"
#include "platform/PlConfigFile.h"
#include "platform/PlLauncher.h"
#include "platform/gui/UiMessageBoxes.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/string.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// A toolkit text as UTF-8, "(null)" for none.
inline std::string utf8(const wchar_t* text)
{
    return text ? wxString(text).utf8_string() : std::string("(null)");
}

// What a fake records, in the order it happened, shared by the fakes of one
// test so the order of start-up and shut-down shows.
using EventLog = std::vector<std::string>;

class FakePlayer : public UiPlayerPort
{
public:
    explicit FakePlayer(EventLog& log) : log(log) {}
    bool open() override
    {
        log.push_back(opens ? "player.open" : "player.open failed");
        opened = opens;
        return opens;
    }
    void close() override
    {
        log.push_back("player.close");
        opened = false;
    }
    bool isOpen() const override { return opened; }
    BcString openFailureReason() const override { return opens ? BcString() : BcString(reason.c_str()); }
    void applyMute(bool mute) override
    {
        log.push_back(mute ? "player.mute" : "player.unmute");
        muted = mute;
    }
    bool isMuted() const override { return muted; }

    EventLog& log;
    bool opens = true;
    bool opened = false;
    bool muted = false;
    std::string reason = "No audio output device was found.";
};

class FakeMidiInput : public UiMidiInputPort
{
public:
    explicit FakeMidiInput(EventLog& log) : log(log) {}
    bool open() override
    {
        log.push_back("midi.open");
        return false;
    }
    bool close() override
    {
        log.push_back("midi.close");
        return true;
    }
    EventLog& log;
};

// Message boxes that record their texts and answer as told.
class FakeMessageBoxes : public UiMessageBoxes
{
public:
    FakeMessageBoxes() { previous = install(this); }
    ~FakeMessageBoxes() override { install(previous); }
    void information(const wxString& text, const wxString& caption) override
    {
        texts.push_back(text.utf8_string());
        captions.push_back(caption.utf8_string());
    }
    bool askYesNo(const wxString& text, const wxString&) override
    {
        texts.push_back(text.utf8_string());
        return answer == yes;
    }
    Answer askYesNoCancel(const wxString& text, const wxString&) override
    {
        texts.push_back(text.utf8_string());
        return answer;
    }
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    Answer answer = no;

private:
    UiMessageBoxes* previous = nullptr;
};

class FakeLauncher : public PlLauncher
{
public:
    FakeLauncher() { previous = install(this); }
    ~FakeLauncher() override { install(previous); }
    bool open(const std::string& target) override
    {
        opened.push_back(target);
        return true;
    }
    std::vector<std::string> opened;

private:
    PlLauncher* previous = nullptr;
};

// Sets an environment variable for the test's lifetime.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const char* value) : name(name)
    {
        const char* old = std::getenv(name);
        hadValue = old != nullptr;
        if (old)
            oldValue = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (hadValue)
            ::setenv(name.c_str(), oldValue.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::string name;
    std::string oldValue;
    bool hadValue = false;
};

// A program's arguments as exec and spawn take them: the strings, and a
// null-terminated array pointing into them (valid while this lives).
class ArgumentVector
{
public:
    explicit ArgumentVector(std::vector<std::string> words) : words(std::move(words))
    {
        for (std::string& word : this->words)
            pointers.push_back(word.data());
        pointers.push_back(nullptr);
    }
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    char* const* data() { return pointers.data(); }

private:
    std::vector<std::string> words;
    std::vector<char*> pointers;
};

// The editor program followed by the arguments.
ArgumentVector editorArguments(const std::vector<std::string>& arguments);

// How long a test waits for what it only waits for (a process's end, a
// window, a file, an event): a loaded machine under the sanitizers needs
// many times what an idle one does, and a wait measures nothing. A speed
// goal belongs in a benchmark.
constexpr int patientSeconds = 300;

// Starts the editor program with the arguments and this process's
// environment, its standard error going into the file; the process id, or
// -1 when it could not be started. The toolkit's system libraries may keep
// their allocations to the end, as in the tests themselves.
pid_t spawnEditor(const std::vector<std::string>& arguments, const std::string& errorFile);

// What a started program is doing, for a wait that ran out: its state and
// the kernel function it sleeps in, and the stack of every thread where a
// debugger is at hand. Empty when the process is gone.
std::string describeProcess(pid_t pid);

// A user of one's own for each test: configuration, machine configuration
// and runtime folders in a scratch folder, and the fakes of the services.
class UiMidi;

class ShellTest : public ::testing::Test
{
public:
    // Lets the toolkit deliver what is waiting: events, calls, idle work.
    static void pump(int rounds = 5);
    // Pumps until the condition holds; false when it still does not after
    // the time allowed.
    static bool pumpUntil(const std::function<bool()>& condition, int seconds = patientSeconds);

protected:
    ShellTest();
    ~ShellTest() override;

    std::string userFile() const { return configHome + "/Tolmarin/Quorvane.conf"; }
    // Writes values into the user's settings file.
    void storeUser(const std::string& section, const std::string& name, const std::string& value);
    void storeMachineLanguage(const std::string& tag);
    PlConfigFile readUser() const;
    // A score file written through the model, at root/name.
    std::string writeScore(const std::string& name);
    // A MusicXML file of one measure, at root/name.
    std::string writeMusicXml(const std::string& name);

    // Starts an application with the arguments, as the program does;
    // answers what its start-up answered.
    bool start(std::vector<std::string> arguments = {});
    // Closes its main window as File/Exit does and runs its shut-down.
    void stop();

    Quorvane& app() { return *application; }

    // The exit status of a started program once it ended, delivering this
    // process's own events meanwhile; a signal's end reads as 128 + its
    // number. -1 when it still runs after the time allowed: it is then
    // killed, so no test leaves it behind.
    int waitForExit(pid_t pid, int seconds = patientSeconds);

    std::string root;
    std::string configHome;
    std::string dataHome;
    // The folder the backups of every editor go into, each editor's in a
    // folder of its own.
    std::string autoSaveFolder() const { return dataHome + "/Tolmarin/Quorvane/AutoSave"; }
    // The indexes of the editors' backup folders, running or ended, in the
    // order of their names.
    std::vector<std::string> backupIndexes() const;
    std::string machineDirs;
    std::string runtime;
    EventLog log;
    FakePlayer player{log};
    FakeMidiInput midiInput{log};
    // What start() hands the application; a test may put in its own.
    UiPlayerPort* playerService = &player;
    // The player engine behind playerService, when it is a real one.
    MpPlayer* playbackService = nullptr;
    // The program's own MIDI input and recorder in place of the fake port.
    UiMidi* midiService = nullptr;
    FakeMessageBoxes boxes;
    FakeLauncher launcher;
    std::string localeRoot;

private:
    ScopedVariable config{"XDG_CONFIG_HOME", nullptr};
    ScopedVariable configDirs{"XDG_CONFIG_DIRS", nullptr};
    ScopedVariable dataHomeVariable{"XDG_DATA_HOME", nullptr};
    ScopedVariable runtimeDir{"XDG_RUNTIME_DIR", nullptr};
    ScopedVariable lcAll{"LC_ALL", nullptr};
    ScopedVariable lcMessages{"LC_MESSAGES", nullptr};
    ScopedVariable lang{"LANG", "C"};
    Quorvane* application = nullptr;
    wxAppConsole* toolkitApp = nullptr;
    std::vector<std::string> argumentStore;
};

/*
 * Keeps one running editor per user and display through the toolkit's IPC classes. The first start
 * listens on a socket named from the user id and a display tag. A later start connects under the
 * "open" topic and sends its file paths, one per line. The receiving connection splits the text
 * and opens the files on the main frame after the call has returned.
 */
#include "app/UiInstanceServer.h"

#include "app/Quorvane.h"
#include "app/UiMainFrame.h"
#include "platform/PlPaths.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <gdk/gdk.h>

#include <algorithm>
#include <cctype>
#include <unistd.h>

static const char* const topic = "open";

namespace {

class Connection : public wxConnection
{
public:
    explicit Connection(Quorvane& app) : app(app) {}

    bool OnExecute(const wxString&, const void* data, size_t size, wxIPCFormat) override
    {
        wxString text = wxString::FromUTF8(static_cast<const char*>(data), size);
        // Anything after a NUL byte is dropped.
        text = text.BeforeFirst('\0');
        wxArrayString paths = wxSplit(text, '\n', 0);
        // Empty lines go, so the lone "\n" sent for no files gives an empty list.
        paths.erase(std::remove(paths.begin(), paths.end(), wxString()), paths.end());
        // Opened once this call has returned, so the second start is not kept
        // waiting by a dialog of the first.
        Quorvane* target = &app;
        app.CallAfter([target, paths] {
            // Without a main frame the request is dropped.
            if (UiMainFrame* frame = target->mainFrame()) {
                frame->Raise();
                target->openFiles(paths);
            }
        });
        return true;
    }

private:
    Quorvane& app;
};

}

std::string UiInstanceServer::displayTag()
{
    std::string name;
    if (GdkDisplay* display = gdk_display_get_default())
        if (const char* shown = gdk_display_get_name(display))
            name = shown;
    // ":0.0" and ":0" are the same display: the screen number goes.
    size_t colon = name.rfind(':');
    // With ":0.0" the screen number goes and the colon is then replaced, giving ":0" and then
    // "_0"; no display gives an empty tag.
    if (colon != std::string::npos) {
        size_t dot = name.find('.', colon);
        if (dot != std::string::npos)
            name.erase(dot);
    }
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            c = '_';
    return name;
}

static std::string baseName()
{
    return "quorvane-" + std::to_string(::getuid()) + "-" + UiInstanceServer::displayTag();
}

std::string UiInstanceServer::socketPath()
{
    std::string folder = PlPaths::runtimeDir();
    // No runtime folder gives no path, so start fails and handOver returns false.
    return folder.empty() ? std::string() : folder + "/" + baseName() + ".socket";
}

std::string UiInstanceServer::lockName()
{
    return baseName() + ".lock";
}

bool UiInstanceServer::start()
{
    std::string path = socketPath();
    return !path.empty() && Create(wxString::FromUTF8(path));
}

wxConnectionBase* UiInstanceServer::OnAcceptConnection(const wxString& requested)
{
    return requested == topic ? new Connection(app) : nullptr;
}

bool UiInstanceServer::handOver(const wxArrayString& paths)
{
    wxString text;
    for (const wxString& path : paths) {
        wxFileName name(path);
        // Relative paths are made absolute against this process's working folder, which the
        // running instance does not share.
        name.MakeAbsolute();
        text << name.GetFullPath() << "\n";
    }
    std::string path = socketPath();
    if (path.empty())
        return false;
    wxClient client;
    // The running instance may be starting itself: give it a moment.
    for (int attempt = 0; attempt < 20; ++attempt) {
        wxConnectionBase* connection = client.MakeConnection("localhost", wxString::FromUTF8(path), topic);
        if (connection) {
            bool sent = connection->Execute(text.empty() ? wxString("\n") : text);
            connection->Disconnect();
            delete connection;
            return sent;
        }
        wxMilliSleep(100);
    }
    return false;
}

#include "ToolkitWarnings.h"

#include "app/Settings.h"
#include "app/UiManuscriptPaperViewport.h"
#include "commands/EdStartup.h"
#include "common/LeakCheckerOptions.h"
#include "common/QuietGraphics.h"
#include "common/TestFonts.h"
#include "foundation/BcClassManager.h"
#include "foundation/BcClassTable.h"
#include "platform/PlOffscreenContext.h"
#include "render/ReGLHost.h"

#include <glib.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

// The toolkit's system libraries keep allocations to the end on purpose;
// only those are not reported as leaks (the list also serves the editor
// programs the tests start). Also while ctest lists the tests.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" QRV_SOURCE_DIR "/tests/app/lsan.supp:print_suppressions=0";
}

// The toolkit's worker threads (GLib's thread pool) end by themselves from
// half a second to fifteen seconds after their last task. One that ends just
// as the leak checker stops the world at exit crashes the checker, and the
// test that passed is reported as failed. Idle workers wait instead, until
// the process ends them.
static void keepIdleWorkerThreads()
{
    g_thread_pool_set_max_unused_threads(-1);
    g_thread_pool_set_max_idle_time(0);
}

// The toolkit sets the process's locale from the environment as it starts,
// and the editors the tests start inherit it: decimal points, paper sizes
// and the toolkit's own texts would follow whatever locale the machine's
// user has. The tests run in the plain one, which every Debian machine has;
// a case that is about the locale sets its variables itself.
static void useThePlainLocale()
{
    static const char* const categories[] = {
        "LC_ALL",     "LC_CTYPE", "LC_NUMERIC", "LC_TIME",      "LC_COLLATE",     "LC_MONETARY", "LC_MESSAGES",
        "LC_PAPER",   "LC_NAME",  "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION",
        "LANGUAGE"};
    for (const char* name : categories)
        ::unsetenv(name);
    ::setenv("LANG", "C.UTF-8", 1);
}

// Installs what the application installs at start-up, starts the toolkit
// (the tests need a display), then runs the tests.
int main(int argc, char** argv)
{
    quietGraphicsThreads();
    useTheTestFonts();
    passLeakCheckerOptionsOn();
    keepIdleWorkerThreads();
    ToolkitWarnings::install();
    EdStartup::install();
    ReGLHost::installOffscreenFactory(&ReGLHostOver<PlOffscreenContext>::create);
    BcClassTable::setFactory("Settings", &Settings::newInstance);
    BcClassTable::setFactory("UiManuscriptPaperViewport", &UiManuscriptPaperViewport::newInstance);
    BcClassManager::instance()->linkClasses();
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the cases needs no display: the fixtures use the toolkit only
    // when a case runs.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    useThePlainLocale();
    wxApp::SetInstance(new wxApp);
    bool started = false;
    {
        // The toolkit's own complaint would come up later as a modal message
        // box; this one says which display it was.
        wxLogNull quiet;
        started = wxEntryStart(argc, argv);
    }
    if (!started) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "The toolkit could not open the display %s\n", display ? display : "(none)");
        return 1;
    }
    int status = RUN_ALL_TESTS();
    wxEntryCleanup();
#ifdef __SANITIZE_ADDRESS__
    // The leak check runs here, while the threads of the toolkit and the
    // graphics driver are as the tests left them. At exit the libraries' own
    // clean-up ends some of them while the checker stops the world, which
    // crashes the checker and fails a program whose tests all passed.
    __lsan_do_leak_check();
    std::fflush(nullptr);
    std::_Exit(status);
#endif
    return status;
}

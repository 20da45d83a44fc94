#include "ToolkitWarnings.h"

#include <glib.h>

#include <cstring>
#include <mutex>

namespace {

std::mutex guard;
std::vector<std::string> messages;

GLogWriterOutput record(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data)
{
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
        std::string domain;
        std::string text;
        for (gsize i = 0; i < count; ++i) {
            const char* value = fields[i].length < 0 ? static_cast<const char*>(fields[i].value) : nullptr;
            if (!value)
                continue;
            if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
                domain = value;
            else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
                text = value;
        }
        // The tests swap application objects (ShellTest::start and stop);
        // each keeps the id of an idle source that the toolkit's callback
        // ran for whichever was current, and removes it again at its end.
        // The editor has one application object and never says this.
        if (text.find("was not found when attempting to remove it") != std::string::npos)
            return g_log_writer_default(level, fields, count, data);
        std::lock_guard<std::mutex> lock(guard);
        messages.push_back(domain + ": " + text);
    }
    return g_log_writer_default(level, fields, count, data);
}

}  // namespace

void ToolkitWarnings::install()
{
    g_log_set_writer_func(&record, nullptr, nullptr);
}

std::vector<std::string> ToolkitWarnings::logged()
{
    std::lock_guard<std::mutex> lock(guard);
    return messages;
}

void ToolkitWarnings::clear()
{
    std::lock_guard<std::mutex> lock(guard);
    messages.clear();
}

#pragma once

#include <string>
#include <vector>

// The warnings and critical messages the toolkit and its libraries (GTK,
// GDK, GLib) log in the test process: each says a control was given a size,
// a parent or a call the toolkit cannot use. They are still written to
// standard error as usual.
namespace ToolkitWarnings {

// Starts recording; called once, before the toolkit starts.
void install();
// What was logged since the last clear, one line per message.
std::vector<std::string> logged();
void clear();

}  // namespace ToolkitWarnings

#pragma once

#include "commands/EdCommandTable.h"

#include <string>
#include <vector>

// The states of the commands, one letter each: E enabled, C enabled and
// checked, - greyed, ? greyed yet checked.
inline std::string states(const EdCommandInputs& inputs, const std::vector<unsigned>& ids)
{
    std::string out;
    for (unsigned id : ids) {
        const EdCommandState state = EdCommandTable::state(id, inputs);
        out += state.enabled ? (state.checked ? 'C' : 'E') : (state.checked ? '?' : '-');
    }
    return out;
}

/*
 * Holds back notifications while any data transfer is open, steps an up-down's buddy number within
 * the up-down's range, and works out where an edit's caret goes after its text is replaced.
 */
#include "app/UiControlHost.h"

#include <algorithm>
#include <cstdlib>
#include <string>

UiControlHost::~UiControlHost() = default;

void UiControlHost::notify(int id, Notification what)
{
    if (transfers > 0 || !receiver)
        return;
    receiver(id, what);
}

void UiControlHost::stepUpDown(int id, int delta)
{
    int buddy = layout.buddyOf(id);
    int low = 0;
    int high = 100;
    // A greyed number is not stepped either.
    if (!buddy || !isEnabled(id) || !isEnabled(buddy) || !range(id, low, high))
        return;
    if (low > high)
        std::swap(low, high);
    std::string current = text(buddy);
    char* end = nullptr;
    long value = std::strtol(current.c_str(), &end, 10);
    // Text that is no number becomes the low end, and a number outside the range moves to its
    // nearer end without the step. In 0..10, "12" becomes 10 and "5" with delta 1 becomes 6.
    if (end == current.c_str() || value < low || value > high)
        value = value < low || end == current.c_str() ? low : high;
    else
        value = std::clamp<long>(value + delta, low, high);
    setText(buddy, std::to_string(value));
    notify(buddy, textChanged);
    notify(id, scrolled);
}

size_t UiControlHost::caretAfterReplacing(const std::u32string& before, size_t caret, const std::u32string& after)
{
    size_t matched = 0;
    size_t keptBeforeCaret = 0;
    // Greedily matches after as a subsequence of before. With before "a1b", caret 3 and after
    // "ab", both letters match before the caret, so the caret goes to 2.
    for (size_t i = 0; i < before.size(); ++i) {
        if (matched < after.size() && before[i] == after[matched]) {
            ++matched;
            if (i < caret)
                ++keptBeforeCaret;
        }
    }
    return matched == after.size() ? keptBeforeCaret : after.size();
}

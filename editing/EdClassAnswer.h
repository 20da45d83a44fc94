#pragma once

#include "model/MnElement.h"

#include <cstddef>
#include <cstdint>

// An answer that an element's class alone decides, kept for the last
// classes asked on this thread: a whole score selected holds its notes,
// measures, tuplets and lines by the ten thousand, and each question put to
// the class chain would walk it again. Every answering function keeps its own
// table.
template <typename Answer, Answer (*answerOf)(const MnElement*)>
Answer edAnswerOfClass(const MnElement* element)
{
    struct Known
    {
        const BcClass* kind = nullptr;
        Answer answer{};
    };
    constexpr std::size_t knownCount = 16;
    thread_local Known known[knownCount];
    const BcClass* kind = element->dynamicClass();
    Known& entry = known[(reinterpret_cast<std::uintptr_t>(kind) / sizeof(void*)) % knownCount];
    if (entry.kind != kind)
        entry = Known{kind, answerOf(element)};
    return entry.answer;
}

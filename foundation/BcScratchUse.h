#pragma once

#include <memory>

// One use of a scratch object that a thread keeps from use to use, so that
// the arrays in it keep their room: work done again and again (a column's
// layout, a measure's depth) allocates nothing once they are large enough.
// A use started while another runs on the same thread takes an object of
// its own.
template <typename T>
class BcScratchUse
{
public:
    BcScratchUse()
    {
        thread_local Kept kept;
        if (kept.busy) {
            own = std::make_unique<T>();
            scratch = own.get();
        } else {
            kept.busy = true;
            busy = &kept.busy;
            scratch = &kept.value;
        }
    }
    ~BcScratchUse()
    {
        if (busy)
            *busy = false;
    }
    BcScratchUse(const BcScratchUse&) = delete;
    BcScratchUse& operator=(const BcScratchUse&) = delete;

    T& operator*() const { return *scratch; }
    T* operator->() const { return scratch; }

private:
    struct Kept
    {
        T value;
        bool busy = false;
    };
    T* scratch = nullptr;
    bool* busy = nullptr;
    std::unique_ptr<T> own;
};

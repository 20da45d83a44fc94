/*
 * Implements the base element. A dying element tells an atomically held death hook unless a scope
 * on its thread has silenced it; the two scope classes raise and lower a thread-local count. The
 * virtuals give defaults that defer to the parent chain, and copyFrom copies one element into
 * another by writing a memory filer and reading it back.
 */
#include "model/MnElement.h"

#include "foundation/BcMemoryFiler.h"
#include "model/MnLimits.h"

#include <atomic>
#include <cmath>

BC_IMPLEMENT_CLASS(MnElement)

// Elements die on the audio thread too (the player's private score).
static std::atomic<MnElement::DeathHook> deathHook{nullptr};
static std::atomic<MnElement::HeldQuery> heldQuery{nullptr};

// How many UnheardDeaths live on this thread.
thread_local int unheardDeathScopes = 0;

MnElement::~MnElement()
{
    // Any live scope on this thread silences the hook; because it is a count, nested scopes each
    // undo only their own step.
    if (unheardDeathScopes > 0)
        return;
    DeathHook hook = deathHook.load(std::memory_order_acquire);
    if (hook)
        hook(this);
}

MnElement::UnheardDeaths::UnheardDeaths()
{
    ++unheardDeathScopes;
}

MnElement::UnheardDeaths::~UnheardDeaths()
{
    --unheardDeathScopes;
}

MnElement::DeathHook MnElement::installDeathHook(DeathHook hook)
{
    return deathHook.exchange(hook, std::memory_order_acq_rel);
}

MnElement::HeldQuery MnElement::installHeldQuery(HeldQuery query)
{
    return heldQuery.exchange(query, std::memory_order_acq_rel);
}

MnElement::DeathsUnheardUnlessHeld::DeathsUnheardUnlessHeld()
{
    const HeldQuery query = heldQuery.load(std::memory_order_acquire);
    // Deaths go unheard only when a question is installed and it answers that nothing is held. The
    // flag keeps the destructor from lowering a count it never raised.
    unheard = query && !query();
    if (unheard)
        ++unheardDeathScopes;
}

MnElement::DeathsUnheardUnlessHeld::~DeathsUnheardUnlessHeld()
{
    if (unheard)
        --unheardDeathScopes;
}

bool MnElement::removeChild(MnElement*)
{
    // By default an element owns no child it may remove, so it refuses.
    return false;
}

bool MnElement::read(BcFiler&)
{
    return true;
}

bool MnElement::write(BcFiler&) const
{
    return true;
}

GePoint2d MnElement::dragPosition(const EdPath*) const
{
    return position();
}

bool MnElement::dragTo(const GePoint2d& point, const EdPath*)
{
    return moveTo(point);
}

bool MnElement::addGuideLines(BcArray<EdGuideLine*>&, const EdPath*)
{
    return true;
}

bool MnElement::addSnapPoints(BcArray<GePoint2d>& points)
{
    points.add(GePoint2d(0.0, 0.0));
    return true;
}

MnElement* MnElement::selectionTarget(const EdPath*)
{
    return this;
}

GePoint2d MnElement::toPageCoordinates(const GePoint2d& point, const EdPath*) const
{
    const MnElement* owner = parent();
    if (!owner)
        return point;
    // Each parent maps its own position up its chain, ending at a parentless element whose frame
    // is the page. A point (2, 3) under a parent at (10, 5), in a root at (0, 0), lands at (12,
    // 8).
    GePoint2d origin = owner->toPageCoordinates(owner->position(), nullptr);
    return GePoint2d(origin.x + point.x, origin.y + point.y);
}

double MnElement::scale() const
{
    const MnElement* owner = parent();
    // The nearest ancestor's scale, or 1.0 for an element with no parent.
    return owner ? owner->scale() : 1.0;
}

bool MnElement::isPosition(const GePoint2d& point)
{
    return mnIsCoordinate(point.x) && mnIsCoordinate(point.y);
}

bool MnElement::readPoint(BcFiler& filer, GePoint2d& point)
{
    double x = 0.0;
    double y = 0.0;
    if (!filer.readDouble(x) || !filer.readDouble(y))
        return false;
    const GePoint2d read(x, y);
    if (!isPosition(read))
        return false;
    point = read;
    return true;
}

bool MnElement::isMove(const GePoint2d& from, const GePoint2d& to)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    return std::sqrt(dx * dx + dy * dy) > 1e-10;
}

bool MnElement::copyFrom(const MnElement* other)
{
    // dynamicClass must match exactly; isKindOf would let a derived class through.
    if (!other || other->dynamicClass() != dynamicClass())
        return false;
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    if (!other->write(filer))
        return false;
    // The filer is rewound so that read starts at the record that write just filed.
    filer.rewind();
    return read(filer);
}

/*
 * Keeps the strings and dynamic arrays of one run in malloc memory and counts their bytes in live_
 * against limit_, throwing OutOfMemory when a request would go past it. Each string and array
 * header holds a reference count, and release frees the object when the count reaches zero.
 * Strings from makeConstString hold a negative count instead, so the heap neither counts nor frees
 * them. finalize, addRefs, copy and copyRaw follow a Type through records and static arrays to
 * reach every string and array inside a value, which keeps the counts right when values are
 * assigned.
 */
#include "pascal/heap.h"

#include "pascal/symbols.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace shutterhand::pascal {

namespace {
// Strings and arrays above this size are refused whatever the limit, so that sizes stay within the
// header's fields.
constexpr std::size_t kMaxObjectBytes = std::size_t(1) << 31;
}  // namespace

StrRep* makeConstString(std::string_view text)
{
    // Taken from malloc directly, so constants are not counted against any heap's limit; the extra
    // byte holds the terminating zero.
    auto* s = static_cast<StrRep*>(std::malloc(sizeof(StrRep) + text.size() + 1));
    if (s == nullptr)
        throw std::bad_alloc();
    // A count of -1 makes strAddRef and Heap::release leave the string alone, so it outlives every
    // run that shares it.
    s->refs = -1;
    s->len = static_cast<uint32_t>(text.size());
    s->cap = s->len;
    s->unused = 0;
    if (!text.empty())
        std::memcpy(s->chars(), text.data(), text.size());
    s->chars()[text.size()] = '\0';
    return s;
}

void freeConstString(StrRep* s) { std::free(s); }

StrRep* charString(unsigned char c)
{
    // Built once on first use and never freed; a function-local static is initialised only once,
    // even across threads. Index c gives the one-byte string of that byte, and c = 0 gives a
    // string of length 1.
    static const std::array<StrRep*, 256> table = [] {
        std::array<StrRep*, 256> t{};
        for (int i = 0; i < 256; ++i) {
            char ch = static_cast<char>(i);
            t[static_cast<std::size_t>(i)] = makeConstString(std::string_view(&ch, 1));
        }
        return t;
    }();
    return table[c];
}

void* Heap::allocate(std::size_t bytes)
{
    // The first test stops huge requests from wrapping live_ + bytes; the second refuses anything
    // that would take live_ past limit_. live_ changes only after malloc succeeds, so a failed
    // call leaves the count as it was.
    if (bytes > kMaxObjectBytes || live_ + bytes > limit_)
        throw OutOfMemory();
    void* p = std::malloc(bytes);
    if (p == nullptr)
        throw OutOfMemory();
    live_ += bytes;
    return p;
}

void Heap::deallocate(void* p, std::size_t bytes)
{
    // Callers must pass the byte count they allocated, or live_ drifts; freeStr and freeArr
    // recompute it from the header.
    live_ -= bytes;
    std::free(p);
}

StrRep* Heap::newStr(std::size_t len)
{
    // len must stay below kMaxObjectBytes so that it fits the 32-bit len and cap fields. cap
    // starts equal to len, and freeStr uses cap to work out the size to give back.
    if (len >= kMaxObjectBytes)
        throw OutOfMemory();
    auto* s = static_cast<StrRep*>(allocate(sizeof(StrRep) + len + 1));
    s->refs = 1;
    s->len = static_cast<uint32_t>(len);
    s->cap = static_cast<uint32_t>(len);
    s->unused = 0;
    s->chars()[len] = '\0';
    return s;
}

StrRep* Heap::makeStr(std::string_view text)
{
    // Empty text gives null, the heap's form of the empty string, so no allocation happens.
    if (text.empty())
        return nullptr;
    StrRep* s = newStr(text.size());
    std::memcpy(s->chars(), text.data(), text.size());
    return s;
}

// The size is rebuilt from cap, not len, because append may have grown the buffer beyond the text.
void Heap::freeStr(StrRep* s) { deallocate(s, sizeof(StrRep) + s->cap + 1); }

namespace {

// Null slots count as empty strings; for example, pieces "ab", null and "cde" give 5.
std::size_t piecesLength(const Slot* pieces, int count)
{
    std::size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += pieces[i].s != nullptr ? pieces[i].s->len : 0;
    return total;
}

void copyPieces(char* to, const Slot* pieces, int count)
{
    for (int i = 0; i < count; ++i) {
        const StrRep* p = pieces[i].s;
        if (p == nullptr || p->len == 0)
            continue;
        std::memcpy(to, p->chars(), p->len);
        to += p->len;
    }
}

}  // namespace

StrRep* Heap::concat(const Slot* pieces, int count, const StrRep* head)
{
    // Example: head "ab" with pieces "c", null and "de" gives a total of 5, so one 5-byte string
    // is made and filled head first.
    std::size_t first = head != nullptr ? head->len : 0;
    std::size_t total = first + piecesLength(pieces, count);
    // When there is nothing to join, the result is null (the empty string) rather than an
    // allocated empty object.
    if (total == 0)
        return nullptr;
    StrRep* s = newStr(total);
    if (first != 0)
        std::memcpy(s->chars(), head->chars(), first);
    copyPieces(s->chars() + first, pieces, count);
    return s;
}

void Heap::append(StrRep*& dst, const Slot* pieces, int count)
{
    std::size_t added = piecesLength(pieces, count);
    if (added == 0)
        return;
    // newLen is checked against the ceiling before any path is chosen, so no path can overflow the
    // 32-bit length.
    std::size_t oldLen = dst != nullptr ? dst->len : 0;
    std::size_t newLen = oldLen + added;
    if (newLen >= kMaxObjectBytes)
        throw OutOfMemory();
    if (dst == nullptr) {
        dst = concat(pieces, count);
        return;
    }
    // The pieces are copied behind the old text, so a piece that is dst itself still reads its old
    // bytes; the new length is set only afterwards.
    if (dst->refs == 1 && dst->cap >= newLen) {
        // Only the sole owner may write into spare capacity; a constant (count -1) or a shared
        // string falls through to the paths below.
        copyPieces(dst->chars() + oldLen, pieces, count);
        dst->len = static_cast<uint32_t>(newLen);
        dst->chars()[newLen] = '\0';
        return;
    }
    // Grow by half again, so that appending in a loop takes linear time.
    std::size_t cap = newLen + newLen / 2 + 16;
    // Example: newLen 100 gives cap 166. When that slack would reach kMaxObjectBytes, cap is just
    // newLen, which the check above keeps below it.
    if (cap >= kMaxObjectBytes)
        cap = newLen;
    std::size_t newBytes = sizeof(StrRep) + cap + 1;
    // realloc may move the block, which would leave a piece that points at dst reading freed
    // memory, so such a call takes the copying path below instead.
    bool aliased = false;
    for (int i = 0; i < count; ++i)
        aliased = aliased || pieces[i].s == dst;
    if (dst->refs == 1 && !aliased) {
        std::size_t oldBytes = sizeof(StrRep) + dst->cap + 1;
        // The limit test uses the net change, because realloc gives up the old block.
        if (live_ - oldBytes + newBytes > limit_)
            throw OutOfMemory();
        auto* grown = static_cast<StrRep*>(std::realloc(dst, newBytes));
        if (grown == nullptr)
            throw OutOfMemory();
        // live_ is updated only after realloc succeeds; on failure realloc leaves dst valid and
        // the count unchanged.
        live_ = live_ - oldBytes + newBytes;
        grown->cap = static_cast<uint32_t>(cap);
        copyPieces(grown->chars() + oldLen, pieces, count);
        grown->len = static_cast<uint32_t>(newLen);
        grown->chars()[newLen] = '\0';
        dst = grown;
        return;
    }
    // Shared, a constant, or read again by a piece (s := s + s): a new string, and the old one is
    // released only after the pieces are copied.
    auto* s = static_cast<StrRep*>(allocate(newBytes));
    s->refs = 1;
    s->cap = static_cast<uint32_t>(cap);
    s->unused = 0;
    std::memcpy(s->chars(), dst->chars(), oldLen);
    copyPieces(s->chars() + oldLen, pieces, count);
    s->len = static_cast<uint32_t>(newLen);
    s->chars()[newLen] = '\0';
    release(dst);
    dst = s;
}

void Heap::unique(StrRep*& s)
{
    // A constant is copied too, because its negative count is not 1; a constant with no text
    // becomes null.
    if (s == nullptr || s->refs == 1)
        return;
    StrRep* copy = makeStr(strView(s));
    release(s);
    s = copy;
}

void Heap::setLength(StrRep*& s, int64_t length)
{
    // A length of zero or below makes the string empty, which here means null.
    if (length <= 0) {
        release(s);
        s = nullptr;
        return;
    }
    if (static_cast<uint64_t>(length) >= kMaxObjectBytes)
        throw OutOfMemory();
    auto n = static_cast<std::size_t>(length);
    // A new string is always made, even for a sole owner. Example: "hello" set to 3 gives "hel",
    // and set to 7 gives "hello" followed by two zero bytes.
    StrRep* fresh = newStr(n);
    std::size_t keep = s != nullptr ? std::min<std::size_t>(s->len, n) : 0;
    if (keep != 0)
        std::memcpy(fresh->chars(), s->chars(), keep);
    std::memset(fresh->chars() + keep, 0, n - keep);
    release(s);
    s = fresh;
}

ArrRep* Heap::newArr(const Type* elemType, int64_t length)
{
    // An empty array is null, matching release and copyRange, which treat null as length 0.
    if (length <= 0)
        return nullptr;
    std::size_t slots = static_cast<std::size_t>(elemType->slots);
    // Keeps length * slots * 8 within kMaxObjectBytes, with zero slots treated as one for the
    // division. Example: with two slots per element the largest length allowed is 2^31 / 16 =
    // 134217728.
    if (static_cast<uint64_t>(length) > kMaxObjectBytes / 8 / (slots == 0 ? 1 : slots))
        throw OutOfMemory();
    std::size_t bytes = sizeof(ArrRep) + static_cast<std::size_t>(length) * slots * sizeof(Slot);
    auto* a = static_cast<ArrRep*>(allocate(bytes));
    a->refs = 1;
    a->elemSlots = elemType->slots;
    a->length = length;
    a->elemType = elemType;
    // Elements start cleared, so a new array holds no references to release.
    std::memset(static_cast<void*>(a->data()), 0, static_cast<std::size_t>(length) * slots * sizeof(Slot));
    return a;
}

void Heap::freeArr(ArrRep* a)
{
    const Type* elem = a->elemType;
    // Every element's references are released before the block is freed, so the strings and arrays
    // it held drop their counts.
    if (elem->managed) {
        for (int64_t i = 0; i < a->length; ++i)
            finalize(elem, a->data() + i * a->elemSlots);
    }
    deallocate(a, sizeof(ArrRep) + static_cast<std::size_t>(a->length) * a->elemSlots * sizeof(Slot));
}

void Heap::setLength(ArrRep*& a, const Type* elemType, int64_t length)
{
    if (length <= 0) {
        release(a);
        a = nullptr;
        return;
    }
    if (a != nullptr && a->length == length && a->refs == 1)
        return;
    ArrRep* fresh = newArr(elemType, length);
    if (a != nullptr) {
        int64_t keep = std::min(a->length, length);
        std::size_t slots = static_cast<std::size_t>(keep) * a->elemSlots;
        // With refs 1 the kept elements are moved byte for byte without taking new references. The
        // old block is then freed with deallocate rather than freeArr, so those moved references
        // are not released.
        if (a->refs == 1) {
            // Sole owner: move the kept elements and finalise the dropped ones.
            std::memcpy(static_cast<void*>(fresh->data()), a->data(), slots * sizeof(Slot));
            if (elemType->managed) {
                for (int64_t i = keep; i < a->length; ++i)
                    finalize(elemType, a->data() + i * a->elemSlots);
            }
            int64_t oldLength = a->length;
            a->length = 0;  // the moved elements belong to the new array now
            deallocate(a, sizeof(ArrRep) + static_cast<std::size_t>(oldLength) * a->elemSlots * sizeof(Slot));
        } else {
            // Shared: each kept element is copied with new references, and this holder gives up
            // its reference to the old array, which stays with its other holders.
            for (int64_t i = 0; i < keep; ++i)
                copyRaw(elemType, fresh->data() + i * a->elemSlots, a->data() + i * a->elemSlots);
            --a->refs;
        }
    }
    a = fresh;
}

ArrRep* Heap::copyRange(const ArrRep* a, const Type* elemType, int64_t index, int64_t count)
{
    int64_t length = a != nullptr ? a->length : 0;
    // Clamped like Copy. Example: with length 5, index 3 and count 10, elements 3 and 4 are
    // copied. A negative index starts at 0, and an index at or past the end, or a count of 0,
    // gives null.
    if (index < 0)
        index = 0;
    if (index > length)
        index = length;
    if (count > length - index)
        count = length - index;
    if (count <= 0)
        return nullptr;
    ArrRep* fresh = newArr(elemType, count);
    // Each element is copied with new references, so the source array keeps its own.
    for (int64_t i = 0; i < count; ++i)
        copyRaw(elemType, fresh->data() + i * fresh->elemSlots,
                const_cast<ArrRep*>(a)->data() + (index + i) * fresh->elemSlots);
    return fresh;
}

void Heap::finalize(const Type* t, Slot* slots)
{
    switch (t->kind) {
    case TypeKind::String:
        // Each reference is released and its slot set to null, so finalizing the same slots again
        // releases nothing more.
        release(slots->s);
        slots->s = nullptr;
        break;
    case TypeKind::DynArray:
        release(slots->a);
        slots->a = nullptr;
        break;
    case TypeKind::Record:
        for (const Field& f : t->record->fields) {
            if (f.type->managed)
                finalize(f.type, slots + f.offset);
        }
        break;
    case TypeKind::StaticArray:
        if (t->elem->managed) {
            // Every element of the static array is visited, stepping by the element's slot count.
            int64_t count = ordinalCount(t);
            for (int64_t i = 0; i < count; ++i)
                finalize(t->elem, slots + i * t->elem->slots);
        }
        break;
    default:
        break;
    }
}

void Heap::addRefs(const Type* t, const Slot* slots)
{
    switch (t->kind) {
    case TypeKind::String:
        // strAddRef skips constants, so their negative count never changes.
        strAddRef(slots->s);
        break;
    case TypeKind::DynArray:
        arrAddRef(slots->a);
        break;
    case TypeKind::Record:
        for (const Field& f : t->record->fields) {
            if (f.type->managed)
                addRefs(f.type, slots + f.offset);
        }
        break;
    case TypeKind::StaticArray:
        if (t->elem->managed) {
            int64_t count = ordinalCount(t);
            for (int64_t i = 0; i < count; ++i)
                addRefs(t->elem, slots + i * t->elem->slots);
        }
        break;
    default:
        break;
    }
}

void Heap::copy(const Type* t, Slot* dst, const Slot* src)
{
    // Assigning a value to itself would otherwise release the very references it is about to copy.
    if (dst == src)
        return;
    if (t->managed) {
        // New references are taken before the old ones are dropped, so when dst and src hold the
        // same string, finalize cannot free it before the copy; the move then overwrites dst's
        // cleared slots.
        addRefs(t, src);
        finalize(t, dst);
    }
    std::memmove(static_cast<void*>(dst), src, static_cast<std::size_t>(t->slots) * sizeof(Slot));
}

void Heap::copyRaw(const Type* t, Slot* dst, const Slot* src)
{
    // No finalize here: dst must hold no references, like the fresh elements from newArr.
    if (t->managed)
        addRefs(t, src);
    std::memmove(static_cast<void*>(dst), src, static_cast<std::size_t>(t->slots) * sizeof(Slot));
}

}  // namespace shutterhand::pascal

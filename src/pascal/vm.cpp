// The dispatch loop is one function on purpose: the interpreter's speed depends on keeping its state
// (program counter, frame base) in registers, which a split into helper functions would lose.

#include "pascal/vm.h"

#include "pascal/stdlib.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>

namespace shutterhand::pascal {

namespace {

// Slots reserved for the register stack: address space only, committed as frames touch it.
constexpr std::size_t kStackSlots = std::size_t(32) << 20;
// Instructions between looks at the clock.
constexpr int kBudget = 4096;

// One reserved stack is kept per thread for the next run, since every firing creates a new machine.
thread_local Slot* cachedStack = nullptr;

// Returns this thread's cached stack when one is waiting, else maps a fresh anonymous region.
// MAP_NORESERVE reserves address space without reserving swap, so pages are only backed when a
// frame first writes them. The cached stack is handed out without a size check, which holds
// because prepare always asks for kStackSlots slots. A failed mapping throws std::bad_alloc.
Slot* acquireStack(std::size_t bytes)
{
    // Taking the cache empties it, so two machines on one thread never share a stack.
    if (cachedStack != nullptr) {
        Slot* s = cachedStack;
        cachedStack = nullptr;
        return s;
    }
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<Slot*>(p);
}

// usedBytes comes from the high-water mark. Above 1 MiB of use, everything past the first MiB goes
// back to the system with MADV_DONTNEED, while the first MiB keeps its old contents; this is why
// prepare zeroes main's frame before a run. The stack then fills the thread's cache, or is
// unmapped if the cache is already taken.
void releaseStack(Slot* stack, std::size_t bytes, std::size_t usedBytes)
{
    // Give back what a deep run touched, keep the reservation for the next run of this thread.
    if (usedBytes > (std::size_t(1) << 20))
        madvise(reinterpret_cast<char*>(stack) + (std::size_t(1) << 20), bytes - (std::size_t(1) << 20), MADV_DONTNEED);
    if (cachedStack == nullptr) {
        cachedStack = stack;
        return;
    }
    munmap(stack, bytes);
}

// Sets are 256 bits in four consecutive 64-bit words: v >> 6 picks the word and v & 63 the bit, so
// v = 130 tests bit 2 of word 2. Values outside 0..255 are never members and raise no error.
inline bool setHas(const Slot* set, int64_t v) { return v >= 0 && v < 256 && ((set[v >> 6].u >> (v & 63)) & 1) != 0; }

}  // namespace

// Constant strings belong to the module and are freed here, not by the machines that run it.
Module::~Module()
{
    for (StrRep* s : strings)
        freeConstString(s);
}

// The heap is capped at limits.memoryLimit, and the object table is given a pointer to it.
Vm::Vm(const Module& module, const RunLimits& limits)
    : module_(module)
    , limits_(limits)
    , heap_(limits.memoryLimit)
{
    objects_.setHeap(&heap_);
}

Vm::~Vm()
{
    // finish runs first, so strings, arrays and objects held by frames and globals are finalized
    // while the stack is still mapped.
    finish();
    // The max guards against a stackHigh_ that was never raised above the stack base, keeping the
    // used size at zero or more.
    if (stack_ != nullptr)
        releaseStack(stack_, stackBytes_,
                     static_cast<std::size_t>(std::max(stackHigh_, stack_) - stack_) * sizeof(Slot));
}

// Acquires the stack once per machine and zeroes main's frame, whose slots are also the globals,
// since execute reads globals from stack_. Zeroing matters because a reused stack keeps old data
// in its first MiB. Managed slots must start empty before ops that release a previous value run on
// them.
void Vm::prepare()
{
    if (stack_ == nullptr) {
        stackBytes_ = kStackSlots * sizeof(Slot);
        stack_ = acquireStack(stackBytes_);
        stackEnd_ = stack_ + kStackSlots;
    }
    const Function& main = module_.functions[module_.mainIndex];
    stackHigh_ = std::max(stackHigh_, stack_ + main.frameSlots);
    std::memset(static_cast<void*>(stack_), 0, static_cast<std::size_t>(main.frameSlots) * sizeof(Slot));
    prepared_ = true;
    finished_ = false;
}

// Acts once after prepare and is a no-op otherwise. Frames above main are finalized as in an
// unwind, including their result slots. Main's managed slots are finalized straight from stack_,
// which works even after run has emptied frames_. Clearing the object table last frees any objects
// still alive.
void Vm::finish()
{
    if (!prepared_ || finished_)
        return;
    finished_ = true;
    while (frames_.size() > 1) {
        releaseFrame(frames_.back(), true);
        frames_.pop_back();
    }
    frames_.clear();
    handlers_.clear();
    control_.clear();
    const Function& main = module_.functions[module_.mainIndex];
    for (const ManagedSlot& m : main.release)
        heap_.finalize(m.type, stack_ + m.slot);
    objects_.clear();
}

// Maps an instruction to its source position by its index in fn->code, which parallels
// fn->positions. A null function or pc, or an index past the table, gives a default position.
SourcePos Vm::positionOf(const Function* fn, const Instr* pc) const
{
    if (fn == nullptr || pc == nullptr)
        return {};
    std::ptrdiff_t i = pc - fn->code.data();
    if (i < 0 || static_cast<std::size_t>(i) >= fn->positions.size())
        return {};
    return fn->positions[static_cast<std::size_t>(i)];
}

// Script-visible errors leave through this throw; execute catches it and turns it into an
// exception object that script handlers may catch.
void Vm::fail(const ClassInfo* cls, std::string message)
{
    ScriptThrow t;
    t.cls = cls;
    t.message = std::move(message);
    throw t;
}

void Vm::failRange(std::string message) { fail(standardClasses().rangeError, std::move(message)); }

void Vm::failConvert(std::string message) { fail(standardClasses().convertError, std::move(message)); }

void Vm::failInOut(std::string message) { fail(standardClasses().inOutError, std::move(message)); }

// The fatal flag makes execute's catch end the run at once, skipping every script handler.
void Vm::failFatal(std::string message)
{
    ScriptThrow t;
    t.message = std::move(message);
    t.fatal = true;
    throw t;
}

// Called from TICK every kBudget counted steps, not per instruction. The limit prints in seconds
// when whole: 2000 ms reads "2 s", 1500 ms reads "1500 ms".
void Vm::checkTime()
{
    if (hasDeadline_ && std::chrono::steady_clock::now() > deadline_) {
        auto ms = limits_.timeLimit.count();
        std::string limit = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
        failFatal("Time limit of " + limit + " exceeded");
    }
}

// With no deadline a year is reported; with one, the result turns negative once the deadline has
// passed.
std::chrono::steady_clock::duration Vm::timeLeft() const
{
    if (!hasDeadline_)
        return std::chrono::hours(24 * 365);
    return deadline_ - std::chrono::steady_clock::now();
}

// Handle 0 is nil; a non-zero handle the table no longer finds is a freed object. Both raise an
// access violation the script can catch.
ObjectTable::Entry& Vm::object(ObjectHandle handle)
{
    if (handle == 0)
        fail(standardClasses().accessViolation, "Access to a nil object");
    ObjectTable::Entry* e = objects_.get(handle);
    if (e == nullptr)
        fail(standardClasses().accessViolation, "Access to an object that has been freed");
    return *e;
}

ObjectHandle Vm::newException(const ClassInfo* cls, std::string message, bool fromEngine, SourcePos pos)
{
    auto* data = new ExceptionData{std::move(message), pos, fromEngine};
    return objects_.add(cls, data, true);
}

// Result slots are finalized only when unwinding, since after a normal Return they hold the values
// the caller is about to read.
void Vm::releaseFrame(const Frame& frame, bool unwinding)
{
    for (const ManagedSlot& m : frame.fn->release)
        heap_.finalize(m.type, frame.base + m.slot);
    if (unwinding) {
        for (const ManagedSlot& m : frame.fn->resultSlotsManaged)
            heap_.finalize(m.type, frame.base + m.slot);
    }
}

// Pops control records down to height and frees the exception each one holds, except keep. The
// exception now propagating may already sit in a record, as on a re-raise inside an except block,
// and freeing it would leave its handle dangling.
void Vm::dropControl(std::size_t height, ObjectHandle keep)
{
    while (control_.size() > height) {
        Control c = control_.back();
        control_.pop_back();
        if (c.exception != 0 && c.exception != keep)
            objects_.free(c.exception);
    }
}

// Pops the innermost handler, finalizes every frame opened after its Try, drops control records
// pushed since then, and reloads the caller's pc, base and fn through the references. A finally
// handler gets an Exception record, so EndFinally throws again after the block. An except handler
// gets a Handling record, which the block reads and EndExcept frees. With no handler left, nothing
// changes and false is returned.
bool Vm::unwindTo(ObjectHandle exception, const Instr*& pc, Slot*& base, const Function*& fn)
{
    if (handlers_.empty())
        return false;
    Handler h = handlers_.back();
    handlers_.pop_back();
    // frames_.size() - 1 is the index of the top frame; h.frame is the index Try recorded.
    while (frames_.size() - 1 > h.frame) {
        releaseFrame(frames_.back(), true);
        frames_.pop_back();
    }
    dropControl(h.control, exception);
    const Frame& f = frames_.back();
    base = f.base;
    fn = f.fn;
    pc = h.target;
    control_.push_back(Control{h.isFinally ? Pending::Exception : Pending::Handling, h.frame, exception, nullptr});
    return true;
}

// Builds the final message for an exception no handler caught and records its position. Engine
// errors show row and column; script-raised ones read "Exception: " plus the message. An unknown
// handle or a non-exception object gives a generic message.
std::string Vm::describeFailure(ObjectHandle exception)
{
    ObjectTable::Entry* e = objects_.get(exception);
    if (e == nullptr || !e->cls->isException)
        return "Exception: unknown error";
    auto* data = static_cast<ExceptionData*>(e->ptr);
    errorPos_ = data->pos;
    if (data->fromEngine)
        return "Runtime error (" + std::to_string(data->pos.row) + ":" + std::to_string(data->pos.col)
            + "): " + data->message;
    return "Exception: " + data->message;
}

// Each run executes main from its first instruction. On failure every frame but main is finalized,
// handlers are dropped and all pending exceptions freed. Only the globals then stay alive, until
// finish.
bool Vm::run()
{
    if (!prepared_)
        prepare();
    error_.clear();
    hasDeadline_ = limits_.timeLimit.count() > 0;
    if (hasDeadline_)
        deadline_ = std::chrono::steady_clock::now() + limits_.timeLimit;
    frames_.reserve(64);
    const Function& main = module_.functions[module_.mainIndex];
    // Main's frame sits at the very bottom of the stack, so its slots are the same memory as the
    // globals g.
    frames_.push_back(Frame{&main, main.code.data(), stack_});
    bool ok = execute();
    if (!ok) {
        while (frames_.size() > 1) {
            releaseFrame(frames_.back(), true);
            frames_.pop_back();
        }
        handlers_.clear();
        dropControl(0, 0);
    }
    frames_.clear();
    return ok;
}

// Registers are slots addressed from the current frame base.
#define R(n) base[n]
// Threaded dispatch: each handler jumps straight to the next through the label table, using the
// compiler's labels-as-values extension.
#define DISPATCH() goto* kLabels[static_cast<int>(pc->op)]
#define NEXT()                                                                                                         \
    do {                                                                                                               \
        ++pc;                                                                                                          \
        DISPATCH();                                                                                                    \
    } while (0)
// Jump targets are instruction indices within the current function's code.
#define JUMP(target)                                                                                                   \
    do {                                                                                                               \
        pc = code + (target);                                                                                          \
        DISPATCH();                                                                                                    \
    } while (0)
// Only backward jumps, loop steps and calls tick, so any path that can repeat checks the clock at
// least once per kBudget such steps.
#define TICK()                                                                                                         \
    do {                                                                                                               \
        if (--budget <= 0) {                                                                                           \
            budget = kBudget;                                                                                          \
            checkTime();                                                                                               \
        }                                                                                                              \
    } while (0)

// Runs from the top frame's pc until main returns (true) or an error escapes every handler (false,
// with error_ set). The current function, code, pc and base live in locals; frames_ gets the pc
// only when a call saves it. Script errors arrive as C++ exceptions, and the catch blocks build
// exception objects, unwind to a handler and re-enter the try through resume.
bool Vm::execute()
{
    // DISPATCH indexes this table by the opcode's integer value, so entries must follow the opcode
    // numbering.
    static const void* const kLabels[] = {
#define OP(name, operands) &&op_##name,
#include "pascal/opcodes.def"
#undef OP
    };
    const StandardClasses& std = standardClasses();
    Frame& top = frames_.back();
    const Function* fn = top.fn;
    const Instr* code = fn->code.data();
    const Instr* pc = top.pc;
    Slot* base = top.base;
    Slot* const g = stack_;
    int budget = kBudget;
    // One more than the limit, because main's frame counts in frames_ but is not a call.
    const std::size_t maxDepth = static_cast<std::size_t>(limits_.maxCallDepth) + 1;

// Catch blocks that find a handler jump back here, entering a fresh try with the restored pc, base
// and fn.
resume:
    try {
        DISPATCH();

    op_Nop:
        NEXT();
    op_Mov:
        R(pc->a) = R(pc->b);
        NEXT();
    op_MovN:
        // memmove allows the source and destination ranges to overlap.
        std::memmove(static_cast<void*>(&R(pc->a)), &R(pc->b), static_cast<std::size_t>(pc->c) * sizeof(Slot));
        NEXT();
    op_LoadInt:
        R(pc->a).i = pc->b;
        NEXT();
    op_LoadConst:
        R(pc->a) = module_.constants[static_cast<std::size_t>(pc->b)];
        NEXT();
    op_Zero:
        std::memset(static_cast<void*>(&R(pc->a)), 0, static_cast<std::size_t>(pc->b) * sizeof(Slot));
        NEXT();
    op_GetGlobal:
        R(pc->a) = g[pc->b];
        NEXT();
    op_SetGlobal:
        g[pc->b] = R(pc->a);
        NEXT();
    op_GetGlobalN:
        std::memmove(static_cast<void*>(&R(pc->a)), &g[pc->b], static_cast<std::size_t>(pc->c) * sizeof(Slot));
        NEXT();
    op_SetGlobalN:
        std::memmove(static_cast<void*>(&g[pc->b]), &R(pc->a), static_cast<std::size_t>(pc->c) * sizeof(Slot));
        NEXT();
    op_AddrLocal:
        R(pc->a).ref = &R(pc->b);
        NEXT();
    op_AddrGlobal:
        R(pc->a).ref = &g[pc->b];
        NEXT();
    // Each nested frame keeps its enclosing frame's base in the slot just below its own base,
    // written by Call. Following x links reaches an outer frame: x = 2 reads base[-1].ref, then
    // that frame's [-1].ref, and points at slot b there.
    op_AddrUp : {
        Slot* p = base;
        for (int h = pc->x; h > 0; --h)
            p = p[-1].ref;
        R(pc->a).ref = p + pc->b;
        NEXT();
    }
    op_AddrOffset:
        // c is an offset in slots, not bytes.
        R(pc->a).ref = R(pc->b).ref + pc->c;
        NEXT();
    op_Load:
        R(pc->a) = R(pc->b).ref[pc->c];
        NEXT();
    op_Store:
        R(pc->a).ref[pc->b] = R(pc->c);
        NEXT();
    op_LoadN:
        std::memmove(static_cast<void*>(&R(pc->a)), R(pc->b).ref + pc->c,
                     static_cast<std::size_t>(pc->x) * sizeof(Slot));
        NEXT();
    op_StoreN:
        std::memmove(static_cast<void*>(R(pc->a).ref + pc->b), &R(pc->c),
                     static_cast<std::size_t>(pc->x) * sizeof(Slot));
        NEXT();
    op_Trunc:
        R(pc->a).i = truncateOrdinal(static_cast<OrdKind>(pc->x), R(pc->b).i);
        NEXT();

        // ---- strings ----
    op_StrLoadConst : {
        // The module's constant string is stored without strAddRef, unlike StrCopy; the old value
        // of a is released first.
        StrRep* s = module_.strings[static_cast<std::size_t>(pc->b)];
        heap_.release(R(pc->a).s);
        R(pc->a).s = s;
        NEXT();
    }
    op_StrCopy : {
        // The reference is added before the old value is released, so copying a register onto
        // itself (a == b) cannot free the string being copied.
        StrRep* s = R(pc->b).s;
        strAddRef(s);
        heap_.release(R(pc->a).s);
        R(pc->a).s = s;
        NEXT();
    }
    op_StrMove : {
        // Ownership passes to a with no new reference; register b still holds the pointer and is
        // not cleared here.
        StrRep* s = R(pc->b).s;
        heap_.release(R(pc->a).s);
        R(pc->a).s = s;
        NEXT();
    }
    op_StrRelease:
        // The slot is left null, which ops such as StrLen read as an empty string of length 0.
        heap_.release(R(pc->a).s);
        R(pc->a).s = nullptr;
        NEXT();
    op_StrGetGlobal : {
        StrRep* s = g[pc->b].s;
        strAddRef(s);
        heap_.release(R(pc->a).s);
        R(pc->a).s = s;
        NEXT();
    }
    op_StrSetGlobal : {
        // Same add-before-release order as StrCopy, here onto a global slot.
        StrRep* s = R(pc->a).s;
        strAddRef(s);
        heap_.release(g[pc->b].s);
        g[pc->b].s = s;
        NEXT();
    }
    op_StrLoad : {
        StrRep* s = R(pc->b).ref[pc->c].s;
        strAddRef(s);
        heap_.release(R(pc->a).s);
        R(pc->a).s = s;
        NEXT();
    }
    op_StrStore : {
        StrRep* s = R(pc->c).s;
        // b is an offset in slots from the address held in a.
        Slot* dst = R(pc->a).ref + pc->b;
        strAddRef(s);
        heap_.release(dst->s);
        dst->s = s;
        NEXT();
    }
    op_StrStoreRaw : {
        // The destination is overwritten without being released, so it must not hold a reference
        // of its own.
        StrRep* s = R(pc->b).s;
        strAddRef(s);
        R(pc->a).s = s;
        NEXT();
    }
    op_Concat : {
        // Joins x consecutive string registers starting at b into a new string.
        StrRep* s = heap_.concat(&R(pc->b), pc->x);
        heap_.release(R(pc->a).s);
        R(pc->a).s = s;
        NEXT();
    }
    op_Append:
        // Appends x string registers starting at b to the string in a.
        heap_.append(R(pc->a).s, &R(pc->b), pc->x);
        NEXT();
    op_AppendAt:
        heap_.append(R(pc->a).ref[pc->b].s, &R(pc->c), pc->x);
        NEXT();
    op_AppendKept : {
        // target is the string variable reached through a's address; kept is a reference taken
        // earlier to compare with it.
        StrRep*& target = R(pc->a).ref->s;
        StrRep*& kept = R(pc->b).s;
        if (target == kept) {
            // Unchanged: drop the extra reference so that the text can grow in place.
            heap_.release(kept);
            kept = nullptr;
            heap_.append(target, &R(pc->c), pc->x);
        } else {
            // The variable changed since kept was taken, so heap_.concat builds a new string from
            // the x parts at c and kept, and it replaces the variable.
            StrRep* s = heap_.concat(&R(pc->c), pc->x, kept);
            heap_.release(target);
            target = s;
        }
        NEXT();
    }
    op_StrLen : {
        StrRep* s = R(pc->b).s;
        R(pc->a).i = s != nullptr ? s->len : 0;
        NEXT();
    }
    op_StrChar : {
        StrRep* s = R(pc->b).s;
        // Indexes are 1-based: for "abc" index 3 reads 'c', index 4 fails with "out of range
        // 1..3", and a nil string fails for every index.
        int64_t i = R(pc->c).i;
        if (s == nullptr || i < 1 || i > static_cast<int64_t>(s->len))
            failRange("String index " + std::to_string(i) + " out of range 1.." + std::to_string(s ? s->len : 0));
        // Read as an unsigned byte, so characters above 127 give 128..255, not negatives.
        R(pc->a).i = static_cast<uint8_t>(s->chars()[i - 1]);
        NEXT();
    }
    op_StrSetChar : {
        StrRep*& s = R(pc->a).ref->s;
        int64_t i = R(pc->b).i;
        if (s == nullptr || i < 1 || i > static_cast<int64_t>(s->len))
            failRange("String index " + std::to_string(i) + " out of range 1.." + std::to_string(s ? s->len : 0));
        // unique gives this variable its own copy when the string is shared, so the write does not
        // show through other references.
        heap_.unique(s);
        s->chars()[i - 1] = static_cast<char>(R(pc->c).i);
        NEXT();
    }
    op_CharToStr : {
        heap_.release(R(pc->a).s);
        R(pc->a).s = charString(static_cast<unsigned char>(R(pc->b).i));
        NEXT();
    }
    op_StrEq:
        R(pc->a).i = strView(R(pc->b).s) == strView(R(pc->c).s);
        NEXT();
    op_StrNe:
        R(pc->a).i = strView(R(pc->b).s) != strView(R(pc->c).s);
        NEXT();
    op_StrLt:
        R(pc->a).i = strView(R(pc->b).s) < strView(R(pc->c).s);
        NEXT();
    op_StrLe:
        R(pc->a).i = strView(R(pc->b).s) <= strView(R(pc->c).s);
        NEXT();

        // ---- arrays and managed composites ----
    op_ArrCopy : {
        ArrRep* a = R(pc->b).a;
        // Same add-before-release order as StrCopy, so a == b is harmless.
        arrAddRef(a);
        heap_.release(R(pc->a).a);
        R(pc->a).a = a;
        NEXT();
    }
    op_ArrMove : {
        ArrRep* a = R(pc->b).a;
        heap_.release(R(pc->a).a);
        R(pc->a).a = a;
        NEXT();
    }
    op_ArrRelease:
        heap_.release(R(pc->a).a);
        R(pc->a).a = nullptr;
        NEXT();
    op_ArrLoad : {
        ArrRep* a = R(pc->b).ref[pc->c].a;
        arrAddRef(a);
        heap_.release(R(pc->a).a);
        R(pc->a).a = a;
        NEXT();
    }
    op_ArrStore : {
        ArrRep* a = R(pc->c).a;
        Slot* dst = R(pc->a).ref + pc->b;
        arrAddRef(a);
        heap_.release(dst->a);
        dst->a = a;
        NEXT();
    }
    op_ArrStoreRaw : {
        ArrRep* a = R(pc->b).a;
        arrAddRef(a);
        R(pc->a).a = a;
        NEXT();
    }
    op_ArrLen : {
        ArrRep* a = R(pc->b).a;
        R(pc->a).i = a != nullptr ? a->length : 0;
        NEXT();
    }
    op_ArrHigh : {
        ArrRep* a = R(pc->b).a;
        // A nil array counts as length 0, so High gives -1.
        R(pc->a).i = (a != nullptr ? a->length : 0) - 1;
        NEXT();
    }
    op_ArrElem : {
        ArrRep* a = R(pc->b).a;
        // Dynamic arrays index from 0: with length 3, index 3 fails with "out of range 0..2", and
        // a nil array fails with "0..-1". The result points at the element's first slot, elemSlots
        // slots per element.
        int64_t i = R(pc->c).i;
        if (a == nullptr || i < 0 || i >= a->length)
            failRange("Array index " + std::to_string(i) + " out of range 0.."
                      + std::to_string(a ? a->length - 1 : -1));
        R(pc->a).ref = a->data() + i * a->elemSlots;
        NEXT();
    }
    op_ArrOpen : {
        // An open array takes two registers: the data pointer in a and the element count in a + 1,
        // the layout OpenElem and OpenCopy read.
        ArrRep* a = R(pc->b).a;
        R(pc->a).ref = a != nullptr ? a->data() : nullptr;
        R(pc->a + 1).i = a != nullptr ? a->length : 0;
        NEXT();
    }
    op_OpenCopy : {
        // Copies the open array at a into a new dynamic array stored in b, then repoints a at the
        // copy's data; the count in a + 1 stays valid. The loop and the repointing both allow a
        // null result from newArr.
        const Type* t = module_.types[static_cast<std::size_t>(pc->c)];
        Slot* from = R(pc->a).ref;
        int64_t n = R(pc->a + 1).i;
        ArrRep* a = heap_.newArr(t->elem, n);
        for (int64_t i = 0; a != nullptr && i < n; ++i)
            heap_.copyRaw(t->elem, a->data() + i * a->elemSlots, from + i * a->elemSlots);
        heap_.release(R(pc->b).a);
        R(pc->b).a = a;
        R(pc->a).ref = a != nullptr ? a->data() : nullptr;
        NEXT();
    }
    op_ArrBuild : {
        // Builds an array of x elements from consecutive registers starting at b, each
        // t->elem->slots wide: with two-slot elements, element i comes from register b + 2i.
        const Type* t = module_.types[static_cast<std::size_t>(pc->c)];
        ArrRep* a = heap_.newArr(t->elem, pc->x);
        if (a != nullptr) {
            for (int i = 0; i < pc->x; ++i)
                heap_.copyRaw(t->elem, a->data() + i * a->elemSlots, &R(pc->b + i * t->elem->slots));
        }
        heap_.release(R(pc->a).a);
        R(pc->a).a = a;
        NEXT();
    }
    op_MCopy:
        heap_.copy(module_.types[static_cast<std::size_t>(pc->c)], R(pc->a).ref, R(pc->b).ref);
        NEXT();
    op_MCopyRaw:
        heap_.copyRaw(module_.types[static_cast<std::size_t>(pc->c)], R(pc->a).ref, R(pc->b).ref);
        NEXT();
    op_MMove : {
        // The destination is finalized, then the slots are copied bitwise, so ownership passes
        // from b to a with no new references.
        const Type* t = module_.types[static_cast<std::size_t>(pc->c)];
        heap_.finalize(t, &R(pc->a));
        std::memmove(static_cast<void*>(&R(pc->a)), &R(pc->b), static_cast<std::size_t>(t->slots) * sizeof(Slot));
        NEXT();
    }
    op_MRelease:
        // MRelease finalizes a value held in registers; MFinalize one reached through the address
        // in a.
        heap_.finalize(module_.types[static_cast<std::size_t>(pc->b)], &R(pc->a));
        NEXT();
    op_MFinalize:
        heap_.finalize(module_.types[static_cast<std::size_t>(pc->b)], R(pc->a).ref);
        NEXT();

        // ---- integer arithmetic ----
    op_Add32:
        // 32-bit ops wrap by computing in uint32 and sign-extending into the 64-bit slot:
        // 2147483647 + 1 gives -2147483648.
        R(pc->a).i = static_cast<int32_t>(static_cast<uint32_t>(R(pc->b).i) + static_cast<uint32_t>(R(pc->c).i));
        NEXT();
    op_Sub32:
        R(pc->a).i = static_cast<int32_t>(static_cast<uint32_t>(R(pc->b).i) - static_cast<uint32_t>(R(pc->c).i));
        NEXT();
    op_Mul32:
        R(pc->a).i = static_cast<int32_t>(static_cast<uint32_t>(R(pc->b).i) * static_cast<uint32_t>(R(pc->c).i));
        NEXT();
    op_Div32 : {
        // INT32_MIN / -1 would overflow and trap, so it yields INT32_MIN, the wrapped result.
        int32_t d = static_cast<int32_t>(R(pc->c).i);
        if (d == 0)
            fail(std.divByZero, "Division by zero");
        int32_t n = static_cast<int32_t>(R(pc->b).i);
        R(pc->a).i = (n == INT32_MIN && d == -1) ? INT32_MIN : n / d;
        NEXT();
    }
    op_Mod32 : {
        int32_t d = static_cast<int32_t>(R(pc->c).i);
        if (d == 0)
            fail(std.divByZero, "Division by zero");
        int32_t n = static_cast<int32_t>(R(pc->b).i);
        // Remainder by -1 is always 0; taking it directly also avoids the INT32_MIN % -1 trap.
        R(pc->a).i = (d == -1) ? 0 : n % d;
        NEXT();
    }
    op_AddU32:
        // Unsigned 32-bit results are computed in 64 bits and cut to uint32, so they are stored
        // zero-extended.
        R(pc->a).i = static_cast<uint32_t>(R(pc->b).u + R(pc->c).u);
        NEXT();
    op_SubU32:
        // 0 - 1 gives 4294967295, not -1.
        R(pc->a).i = static_cast<uint32_t>(R(pc->b).u - R(pc->c).u);
        NEXT();
    op_MulU32:
        R(pc->a).i = static_cast<uint32_t>(R(pc->b).u * R(pc->c).u);
        NEXT();
    op_DivU32 : {
        uint32_t d = static_cast<uint32_t>(R(pc->c).u);
        if (d == 0)
            fail(std.divByZero, "Division by zero");
        R(pc->a).i = static_cast<uint32_t>(R(pc->b).u) / d;
        NEXT();
    }
    op_ModU32 : {
        uint32_t d = static_cast<uint32_t>(R(pc->c).u);
        if (d == 0)
            fail(std.divByZero, "Division by zero");
        R(pc->a).i = static_cast<uint32_t>(R(pc->b).u) % d;
        NEXT();
    }
    op_Add64:
        // 64-bit add, subtract and multiply use the unsigned member, so overflow wraps instead of
        // being undefined.
        R(pc->a).u = R(pc->b).u + R(pc->c).u;
        NEXT();
    op_Sub64:
        R(pc->a).u = R(pc->b).u - R(pc->c).u;
        NEXT();
    op_Mul64:
        R(pc->a).u = R(pc->b).u * R(pc->c).u;
        NEXT();
    op_Div64 : {
        int64_t d = R(pc->c).i;
        if (d == 0)
            fail(std.divByZero, "Division by zero");
        int64_t n = R(pc->b).i;
        // Same INT64_MIN / -1 case as in Div32.
        R(pc->a).i = (n == INT64_MIN && d == -1) ? INT64_MIN : n / d;
        NEXT();
    }
    op_Mod64 : {
        int64_t d = R(pc->c).i;
        if (d == 0)
            fail(std.divByZero, "Division by zero");
        R(pc->a).i = (d == -1) ? 0 : R(pc->b).i % d;
        NEXT();
    }
    op_AddI32:
        R(pc->a).i = static_cast<int32_t>(static_cast<uint32_t>(R(pc->b).i) + static_cast<uint32_t>(pc->c));
        NEXT();
    op_AddI64:
        // The immediate is sign-extended before the unsigned add, so c = -1 subtracts one.
        R(pc->a).u = R(pc->b).u + static_cast<uint64_t>(static_cast<int64_t>(pc->c));
        NEXT();
    op_MulI32:
        R(pc->a).i = static_cast<int32_t>(static_cast<uint32_t>(R(pc->b).i) * static_cast<uint32_t>(pc->c));
        NEXT();
    op_DivI32 : {
        int32_t n = static_cast<int32_t>(R(pc->b).i);
        // The divisor is the immediate c; only INT32_MIN / -1 is handled apart.
        R(pc->a).i = (n == INT32_MIN && pc->c == -1) ? INT32_MIN : n / pc->c;
        NEXT();
    }
    op_ModI32:
        R(pc->a).i = pc->c == -1 ? 0 : static_cast<int32_t>(R(pc->b).i) % pc->c;
        NEXT();
    op_And:
        // Bitwise on all 64 bits, which also serves booleans held as 0 and 1.
        R(pc->a).i = R(pc->b).i & R(pc->c).i;
        NEXT();
    op_Or:
        R(pc->a).i = R(pc->b).i | R(pc->c).i;
        NEXT();
    op_Xor:
        R(pc->a).i = R(pc->b).i ^ R(pc->c).i;
        NEXT();
    op_Shl32:
        // Shift counts are masked to 0..31, so a count of 33 shifts by 1.
        R(pc->a).i = static_cast<int32_t>(static_cast<uint32_t>(R(pc->b).u) << (R(pc->c).u & 31));
        NEXT();
    op_Shr32:
        // The shift is logical on the 32-bit pattern, then read as signed: -8 is 0xFFFFFFF8,
        // shifted right by 1 gives 0x7FFFFFFC, stored as 2147483644.
        R(pc->a).i = static_cast<int32_t>(static_cast<uint32_t>(R(pc->b).u) >> (R(pc->c).u & 31));
        NEXT();
    op_ShlU32:
        R(pc->a).i = static_cast<uint32_t>(static_cast<uint32_t>(R(pc->b).u) << (R(pc->c).u & 31));
        NEXT();
    op_ShrU32:
        R(pc->a).i = static_cast<uint32_t>(static_cast<uint32_t>(R(pc->b).u) >> (R(pc->c).u & 31));
        NEXT();
    op_Shl64:
        R(pc->a).u = R(pc->b).u << (R(pc->c).u & 63);
        NEXT();
    op_Shr64:
        R(pc->a).u = R(pc->b).u >> (R(pc->c).u & 63);
        NEXT();
    op_Neg32:
        // Negating in uint32 wraps, so -(-2147483648) stays -2147483648.
        R(pc->a).i = static_cast<int32_t>(0u - static_cast<uint32_t>(R(pc->b).i));
        NEXT();
    op_Neg64:
        R(pc->a).u = 0 - R(pc->b).u;
        NEXT();
    op_Not64:
        // Not64 flips all 64 bits; NotU32 below keeps only the low 32 of the flipped value, so not
        // 0 gives 4294967295 there.
        R(pc->a).i = ~R(pc->b).i;
        NEXT();
    op_NotU32:
        R(pc->a).i = static_cast<uint32_t>(~R(pc->b).u);
        NEXT();
    op_BoolNot:
        // Any non-zero value counts as true and gives 0.
        R(pc->a).i = R(pc->b).i == 0;
        NEXT();
    op_Abs32 : {
        int32_t v = static_cast<int32_t>(R(pc->b).i);
        // Same wrap as Neg32: abs(-2147483648) stays -2147483648.
        R(pc->a).i = static_cast<int32_t>(v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v));
        NEXT();
    }
    op_Abs64 : {
        int64_t v = R(pc->b).i;
        R(pc->a).u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        NEXT();
    }
    op_Min64:
        R(pc->a).i = R(pc->b).i < R(pc->c).i ? R(pc->b).i : R(pc->c).i;
        NEXT();
    op_Max64:
        R(pc->a).i = R(pc->b).i > R(pc->c).i ? R(pc->b).i : R(pc->c).i;
        NEXT();

        // ---- reals ----
    op_AddF:
        R(pc->a).f = R(pc->b).f + R(pc->c).f;
        NEXT();
    op_SubF:
        R(pc->a).f = R(pc->b).f - R(pc->c).f;
        NEXT();
    op_MulF:
        R(pc->a).f = R(pc->b).f * R(pc->c).f;
        NEXT();
    op_DivF : {
        double d = R(pc->c).f;
        // Division by zero is split by the dividend: 0/0 or NaN/0 is an invalid operation, any
        // other x/0 a zero divide, so no infinity is produced.
        if (d == 0) {
            if (R(pc->b).f == 0 || std::isnan(R(pc->b).f))
                fail(std.invalidOp, "Invalid floating point operation");
            fail(std.zeroDivide, "Floating point division by zero");
        }
        R(pc->a).f = R(pc->b).f / d;
        NEXT();
    }
    op_NegF:
        R(pc->a).f = -R(pc->b).f;
        NEXT();
    op_AbsF:
        R(pc->a).f = std::fabs(R(pc->b).f);
        NEXT();
    op_MinF:
        // With a NaN operand the comparison is false and the second operand is returned.
        R(pc->a).f = R(pc->b).f < R(pc->c).f ? R(pc->b).f : R(pc->c).f;
        NEXT();
    op_MaxF:
        R(pc->a).f = R(pc->b).f > R(pc->c).f ? R(pc->b).f : R(pc->c).f;
        NEXT();
    op_IntToF:
        R(pc->a).f = static_cast<double>(R(pc->b).i);
        NEXT();
    op_ToSingle:
        // Rounds to single precision while the slot still holds a double.
        R(pc->a).f = static_cast<float>(R(pc->b).f);
        NEXT();

        // ---- comparisons ----
    op_Eq:
        R(pc->a).i = R(pc->b).i == R(pc->c).i;
        NEXT();
    op_Ne:
        R(pc->a).i = R(pc->b).i != R(pc->c).i;
        NEXT();
    op_Lt:
        R(pc->a).i = R(pc->b).i < R(pc->c).i;
        NEXT();
    op_Le:
        R(pc->a).i = R(pc->b).i <= R(pc->c).i;
        NEXT();
    op_EqF:
        R(pc->a).i = R(pc->b).f == R(pc->c).f;
        NEXT();
    op_NeF:
        R(pc->a).i = R(pc->b).f != R(pc->c).f;
        NEXT();
    op_LtF:
        R(pc->a).i = R(pc->b).f < R(pc->c).f;
        NEXT();
    op_LeF:
        R(pc->a).i = R(pc->b).f <= R(pc->c).f;
        NEXT();

        // ---- jumps ----
    op_Jump:
        JUMP(pc->c);
    op_JumpBack:
        // Only backward jumps can form a loop, so only they tick; forward jumps do not.
        TICK();
        JUMP(pc->c);
    op_JumpTrue:
        if (R(pc->a).i != 0)
            JUMP(pc->c);
        NEXT();
    op_JumpFalse:
        if (R(pc->a).i == 0)
            JUMP(pc->c);
        NEXT();
    op_JumpEq:
        if (R(pc->a).i == R(pc->b).i)
            JUMP(pc->c);
        NEXT();
    op_JumpNe:
        if (R(pc->a).i != R(pc->b).i)
            JUMP(pc->c);
        NEXT();
    op_JumpLt:
        if (R(pc->a).i < R(pc->b).i)
            JUMP(pc->c);
        NEXT();
    op_JumpLe:
        if (R(pc->a).i <= R(pc->b).i)
            JUMP(pc->c);
        NEXT();
    op_JumpEqI:
        if (R(pc->a).i == pc->b)
            JUMP(pc->c);
        NEXT();
    op_JumpNeI:
        if (R(pc->a).i != pc->b)
            JUMP(pc->c);
        NEXT();
    op_JumpLtI:
        if (R(pc->a).i < pc->b)
            JUMP(pc->c);
        NEXT();
    op_JumpLeI:
        if (R(pc->a).i <= pc->b)
            JUMP(pc->c);
        NEXT();
    op_JumpGtI:
        if (R(pc->a).i > pc->b)
            JUMP(pc->c);
        NEXT();
    op_JumpGeI:
        if (R(pc->a).i >= pc->b)
            JUMP(pc->c);
        NEXT();
    op_JumpLtF:
        if (R(pc->a).f < R(pc->b).f)
            JUMP(pc->c);
        NEXT();
    op_JumpLeF:
        if (R(pc->a).f <= R(pc->b).f)
            JUMP(pc->c);
        NEXT();
    op_ForUp:
        // The counter steps only while below the bound, so it never passes b and cannot overflow
        // even when b is INT64_MAX. With a = 1 and b = 3 the jump back is taken twice and the
        // counter ends at 3.
        if (R(pc->a).i < R(pc->b).i) {
            ++R(pc->a).i;
            TICK();
            JUMP(pc->c);
        }
        NEXT();
    op_ForDown:
        if (R(pc->a).i > R(pc->b).i) {
            --R(pc->a).i;
            TICK();
            JUMP(pc->c);
        }
        NEXT();

        // ---- calls ----
    op_Call : {
        const Function* callee = &module_.functions[static_cast<std::size_t>(pc->b)];
        // The callee's frame starts at the caller's register a, where the arguments were placed,
        // so results land back in the caller's registers.
        Slot* nb = base + pc->a;
        // For a nested callee, x - 1 links are followed from the caller's base; x = 1 makes the
        // caller itself the enclosing frame. The link goes into nb[-1], where AddrUp reads it.
        if (pc->x != 0) {
            Slot* link = base;
            for (int h = pc->x - 1; h > 0; --h)
                link = link[-1].ref;
            nb[-1].ref = link;
        }
        // Checked before the frame is pushed: the frame must fit below stackEnd_, and the depth
        // count includes main.
        if (nb + callee->frameSlots > stackEnd_ || frames_.size() >= maxDepth) {
            // The arguments were handed over already: release the managed ones before failing.
            for (const ManagedSlot& m : callee->release) {
                // Only slots below argSlots hold values yet; the callee's other locals were never
                // set up.
                if (m.slot < callee->argSlots)
                    heap_.finalize(m.type, nb + m.slot);
            }
            failFatal("Stack overflow");
        }
        // The caller's pc is saved so Return can go on at the instruction after this call.
        frames_.back().pc = pc;
        frames_.push_back(Frame{callee, nullptr, nb});
        if (nb + callee->frameSlots > stackHigh_)
            stackHigh_ = nb + callee->frameSlots;
        // Result slots and the clearFrom..clearTo range are zeroed so managed locals start empty
        // before any op releases them.
        for (int i = 0; i < callee->resultSlots; ++i)
            nb[i].u = 0;
        if (callee->clearTo > callee->clearFrom)
            std::memset(static_cast<void*>(nb + callee->clearFrom), 0,
                        static_cast<std::size_t>(callee->clearTo - callee->clearFrom) * sizeof(Slot));
        fn = callee;
        base = nb;
        code = callee->code.data();
        pc = code;
        // A tick per call keeps recursion under the time limit even without loops.
        TICK();
        DISPATCH();
    }
    op_CallNative : {
        const NativeCall& nc = module_.natives[static_cast<std::size_t>(pc->b)];
        // The native gets the machine, the address of its argument block at register a, and the
        // binding's own data pointer.
        nc.binding.fn(*this, base + pc->a, nc.binding.data);
        NEXT();
    }
    op_Return : {
        // Returning from main ends execute with success.
        if (frames_.size() == 1)
            return true;
        const Frame& done = frames_.back();
        // Only the release list is finalized: the results stay in the callee's first slots, which
        // are the caller's registers at the call's a.
        for (const ManagedSlot& m : done.fn->release)
            heap_.finalize(m.type, done.base + m.slot);
        frames_.pop_back();
        const Frame& caller = frames_.back();
        fn = caller.fn;
        base = caller.base;
        code = fn->code.data();
        pc = caller.pc + 1;
        DISPATCH();
    }

        // ---- sets ----
    op_SetLoad:
        // Copies the constant set's 32 bytes into the four 64-bit words the set ops work on.
        std::memcpy(static_cast<void*>(&R(pc->a)), module_.sets[static_cast<std::size_t>(pc->b)].data(), 32);
        NEXT();
    op_SetIncl : {
        int64_t v = R(pc->b).i;
        // Elements outside 0..255 are ignored, here and in SetExcl.
        if (v >= 0 && v < 256)
            R(pc->a + (v >> 6)).u |= uint64_t(1) << (v & 63);
        NEXT();
    }
    op_SetExcl : {
        int64_t v = R(pc->b).i;
        if (v >= 0 && v < 256)
            R(pc->a + (v >> 6)).u &= ~(uint64_t(1) << (v & 63));
        NEXT();
    }
    op_SetRange : {
        // The range is clamped to 0..255: -5..300 sets every bit, and lo > hi sets none.
        int64_t lo = std::max<int64_t>(R(pc->b).i, 0);
        int64_t hi = std::min<int64_t>(R(pc->c).i, 255);
        for (int64_t v = lo; v <= hi; ++v)
            R(pc->a + (v >> 6)).u |= uint64_t(1) << (v & 63);
        NEXT();
    }
    op_SetIn:
        R(pc->a).i = setHas(&R(pc->c), R(pc->b).i);
        NEXT();
    op_SetUnion:
        for (int w = 0; w < 4; ++w)
            R(pc->a + w).u = R(pc->b + w).u | R(pc->c + w).u;
        NEXT();
    op_SetDiff:
        for (int w = 0; w < 4; ++w)
            R(pc->a + w).u = R(pc->b + w).u & ~R(pc->c + w).u;
        NEXT();
    op_SetInter:
        for (int w = 0; w < 4; ++w)
            R(pc->a + w).u = R(pc->b + w).u & R(pc->c + w).u;
        NEXT();
    op_SetEq : {
        bool eq = true;
        for (int w = 0; w < 4; ++w)
            eq = eq && R(pc->b + w).u == R(pc->c + w).u;
        R(pc->a).i = eq;
        NEXT();
    }
    op_SetLe : {
        bool le = true;
        for (int w = 0; w < 4; ++w)
            le = le && (R(pc->b + w).u & ~R(pc->c + w).u) == 0;
        R(pc->a).i = le;
        NEXT();
    }

        // ---- arrays ----
    op_Index : {
        const ArrayDesc& d = module_.arrays[pc->x];
        int64_t i = R(pc->c).i;
        // The unsigned subtraction folds both bounds checks into one: with low 10 and count 5,
        // index 12 gives offset 2, while index 9 wraps to a huge offset and fails like index 15.
        uint64_t offset = static_cast<uint64_t>(i) - static_cast<uint64_t>(d.low);
        if (offset >= static_cast<uint64_t>(d.count))
            failRange("Array index " + std::to_string(i) + " out of range " + std::to_string(d.low) + ".."
                      + std::to_string(d.low + d.count - 1));
        R(pc->a).ref = R(pc->b).ref + static_cast<int64_t>(offset) * d.elemSlots;
        NEXT();
    }
    op_OpenElem : {
        int64_t i = R(pc->c).i;
        // The count is the second register of the open array laid out by ArrOpen; x is the element
        // width in slots.
        int64_t count = R(pc->b + 1).i;
        if (i < 0 || i >= count)
            failRange("Array index " + std::to_string(i) + " out of range 0.." + std::to_string(count - 1));
        R(pc->a).ref = R(pc->b).ref + i * pc->x;
        NEXT();
    }

        // ---- objects ----
    op_ObjFree : {
        ObjectHandle h = R(pc->a).u;
        // Freeing nil does nothing.
        if (h != 0) {
            object(h);  // a freed object is an error, as freeing twice is
            objects_.free(h);
        }
        NEXT();
    }
    op_ObjIs : {
        // A handle the table does not find, such as a freed one, tests false instead of failing.
        ObjectTable::Entry* e = objects_.get(R(pc->b).u);
        R(pc->a).i = e != nullptr && classDescendsFrom(e->cls, module_.classes[static_cast<std::size_t>(pc->c)]);
        NEXT();
    }
    op_ObjCast : {
        ObjectHandle h = R(pc->b).u;
        // A nil reference passes any cast unchanged.
        if (h != 0) {
            ObjectTable::Entry& e = object(h);
            const ClassInfo* target = module_.classes[static_cast<std::size_t>(pc->c)];
            if (!classDescendsFrom(e.cls, target))
                fail(std.invalidCast,
                     "Invalid class typecast: " + std::string(e.cls->name) + " is not a " + std::string(target->name));
        }
        R(pc->a).u = h;
        NEXT();
    }

        // ---- exceptions ----
    op_Try:
        // Records the top frame index, the control stack height and the handler address; x == 1
        // marks a finally block. unwindTo cuts frames and control records back to this point.
        handlers_.push_back(Handler{static_cast<uint32_t>(frames_.size() - 1), static_cast<uint32_t>(control_.size()),
                                    code + pc->c, pc->x == 1});
        NEXT();
    op_PopTry:
        // The protected block finished without an exception, so its handler no longer applies.
        handlers_.pop_back();
        NEXT();
    op_FinallyNormal:
        // Entering a finally block on the normal path: this record tells EndFinally to fall
        // through.
        control_.push_back(Control{Pending::Normal, static_cast<uint32_t>(frames_.size() - 1), 0, nullptr});
        NEXT();
    op_Leave:
        // Leaving a protected block by a jump: the finally block at b runs first, and EndFinally
        // then continues at c.
        control_.push_back(Control{Pending::Jump, static_cast<uint32_t>(frames_.size() - 1), 0, code + pc->c});
        JUMP(pc->b);
    op_EndFinally : {
        // Acts on the record left by FinallyNormal, Leave or unwindTo: a pending jump continues at
        // its target, a pending exception is thrown again so unwinding goes on, and other records
        // fall through.
        Control c = control_.back();
        control_.pop_back();
        if (c.kind == Pending::Jump) {
            pc = c.target;
            DISPATCH();
        }
        if (c.kind == Pending::Exception) {
            ScriptThrow t;
            t.existing = c.exception;
            throw t;
        }
        NEXT();
    }
    op_Raise : {
        ObjectHandle h = R(pc->a).u;
        // Checks the handle first, so raising nil or a freed object becomes an access violation.
        object(h);
        ScriptThrow t;
        t.existing = h;
        throw t;
    }
    op_Reraise : {
        // The exception being handled is the innermost handler record; records of finally blocks
        // entered inside the handler may lie above it and are dropped by the unwinding.
        ObjectHandle handled = 0;
        // Searches from the top for the nearest Handling record; if there is none the handle stays
        // 0, and the catch below makes a new exception of the base class with no message set.
        for (std::size_t i = control_.size(); i-- > 0;) {
            if (control_[i].kind == Pending::Handling) {
                handled = control_[i].exception;
                break;
            }
        }
        ScriptThrow t;
        t.existing = handled;
        throw t;
    }
    op_ExcObject:
        // Inside an except block the top control record is the Handling record pushed by unwindTo.
        R(pc->a).u = control_.back().exception;
        NEXT();
    op_ExcIs : {
        ObjectTable::Entry* e = objects_.get(control_.back().exception);
        R(pc->a).i = e != nullptr && classDescendsFrom(e->cls, module_.classes[static_cast<std::size_t>(pc->c)]);
        NEXT();
    }
    op_EndExcept:
    op_PopControl : {
        // Ending an except block frees the handled exception; a record holding none, as from
        // FinallyNormal, frees nothing.
        Control c = control_.back();
        control_.pop_back();
        if (c.exception != 0)
            objects_.free(c.exception);
        NEXT();
    }
    } catch (ScriptThrow& t) {
        ObjectHandle exception = t.existing;
        // Fatal errors, such as the time limit and stack overflow, bypass every handler and report
        // the position of the failing instruction.
        if (t.fatal) {
            SourcePos p = positionOf(fn, pc);
            error_ = "Runtime error (" + std::to_string(p.row) + ":" + std::to_string(p.col) + "): " + t.message;
            errorPos_ = p;
            return false;
        }
        // Errors raised through fail carry only a class and message; they become an exception
        // object here, with the base exception class when none was given. If that allocation fails
        // the run ends.
        if (exception == 0) {
            try {
                exception = newException(t.cls != nullptr ? t.cls : std.exception, std::move(t.message), t.fromEngine,
                                         positionOf(fn, pc));
            } catch (...) {
                error_ = "Runtime error: out of memory";
                return false;
            }
        }
        // unwindTo has reloaded pc, base and fn, so only code needs refreshing before re-entering
        // the try.
        if (unwindTo(exception, pc, base, fn)) {
            code = fn->code.data();
            goto resume;
        }
        error_ = describeFailure(exception);
        return false;
    } catch (OutOfMemory&) {
        SourcePos p = positionOf(fn, pc);
        error_ = "Runtime error (" + std::to_string(p.row) + ":" + std::to_string(p.col) + "): Out of memory";
        return false;
    } catch (std::bad_alloc&) {
        SourcePos p = positionOf(fn, pc);
        error_ = "Runtime error (" + std::to_string(p.row) + ":" + std::to_string(p.col) + "): Out of memory";
        return false;
    } catch (std::exception& e) {
        // A host routine failed: its message becomes an exception the script may catch.
        ObjectHandle exception = 0;
        try {
            // A host routine's what() text becomes an exception of the base class at the current
            // position, then unwinds like any script error.
            exception = newException(std.exception, e.what(), false, positionOf(fn, pc));
        } catch (...) {
            error_ = "Runtime error: out of memory";
            return false;
        }
        if (unwindTo(exception, pc, base, fn)) {
            code = fn->code.data();
            goto resume;
        }
        error_ = describeFailure(exception);
        return false;
    }
    return true;
}

}  // namespace shutterhand::pascal

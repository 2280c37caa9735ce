// Where values live (registers, globals, addresses) and how they are loaded and stored.

#include "pascal/compiler_impl.h"

namespace shutterhand::pascal {

using tt::Op;

// Reports whether evaluating e runs any routine: script calls, native calls, property reads (which
// call a getter) and constructions all count, found anywhere in the operands a and b or in the
// argument list. A null subtree has none.
bool FunctionCompiler::hasCall(const tt::Expr* e) const
{
    if (e == nullptr)
        return false;
    switch (e->op) {
    case Op::CallScript:
    case Op::CallNative:
    case Op::PropGet:
    case Op::Construct:
        return true;
    default:
        break;
    }
    if (hasCall(e->a) || hasCall(e->b))
        return true;
    for (const tt::Expr* arg : e->args) {
        if (hasCall(arg))
            return true;
    }
    return false;
}

// Like hasCall, but only calls that can change script variables count: every script call does,
// while a native call, a construction or a property getter does only if its signature has a
// by-reference parameter. A getter's signature comes from the member, not from e.
bool FunctionCompiler::mayWrite(const tt::Expr* e) const
{
    if (e == nullptr)
        return false;
    const Signature* sig = nullptr;
    switch (e->op) {
    case Op::CallScript:
        return true;
    case Op::CallNative:
    case Op::Construct:
        sig = e->sig;
        break;
    case Op::PropGet:
        sig = e->member->getSig;
        break;
    default:
        break;
    }
    if (sig != nullptr) {
        for (const Param& p : sig->params) {
            if (p.byRef())
                return true;
        }
    }
    if (mayWrite(e->a) || mayWrite(e->b))
        return true;
    for (const tt::Expr* arg : e->args) {
        if (mayWrite(arg))
            return true;
    }
    return false;
}

// Compares two target expressions by structure: same operator, same symbol (real variables only),
// same field offset, and for indexing an identical constant index or the same index variable;
// anything else counts as different. fixed is only ever cleared here, so the caller sets it to
// true first. Example: a[2] against a[2] on a static array leaves fixed true, while a[i] against
// a[i] clears it.
bool FunctionCompiler::samePlace(const tt::Expr* a, const tt::Expr* b, bool& fixed) const
{
    if (a->op != b->op)
        return false;
    switch (a->op) {
    case Op::Var:
        return a->sym == b->sym && a->sym->kind == SymKind::Var;
    case Op::Field:
        return a->i == b->i && samePlace(a->a, b->a, fixed);
    case Op::Index:
    case Op::DynIndex:
    case Op::OpenIndex: {
        bool constIndex = a->b->op == Op::ConstInt && b->b->op == Op::ConstInt && a->b->i == b->b->i;
        bool varIndex = a->b->op == Op::Var && b->b->op == Op::Var && a->b->sym == b->b->sym;
        if (!constIndex && !varIndex)
            return false;
        // An element of a dynamic or open array, or one picked by a variable, moves when code runs.
        if (varIndex || a->op != Op::Index)
            fixed = false;
        return samePlace(a->a, b->a, fixed);
    }
    default:
        return false;
    }
}

// Succeeds when e's storage is a register of the running frame: a variable of this routine that is
// not a var parameter, a global while compiling the main program (level 0), a with-base held by
// value, and fields or constant-index elements of these. reg is meaningful only when it returns
// true.
bool FunctionCompiler::isDirect(const tt::Expr* e, int32_t& reg) const
{
    switch (e->op) {
    case Op::Var: {
        const Symbol* sym = e->sym;
        if (sym->kind != SymKind::Var || sym->byRef)
            return false;
        if (sym->storage == Storage::Global && level_ == 0) {
            reg = sym->slot;
            return true;
        }
        if (sym->storage == Storage::Local && sym->level == level_) {
            reg = sym->slot;
            return true;
        }
        return false;
    }
    case Op::WithBase:
        if (e->byRef)
            return false;
        reg = static_cast<int32_t>(e->i);
        return true;
    case Op::Field:
        if (!isDirect(e->a, reg))
            return false;
        reg += static_cast<int32_t>(e->i);
        return true;
    case Op::Index:
        if (e->b->op != Op::ConstInt || !isDirect(e->a, reg))
            return false;
        // The offset counts from the array's low bound: in array[3..7] of a two-slot record,
        // element 5 lies (5 - 3) * 2 = 4 slots after the array's first register.
        reg += static_cast<int32_t>((e->b->i - e->a->type->low) * e->type->slots);
        return true;
    default:
        return false;
    }
}

// Returns a register holding the address of p's first slot. Reg and Global places get a new raw
// temporary; a Ptr place with no offset returns its own register.
int32_t FunctionCompiler::addressOf(const Place& p)
{
    int32_t r;
    switch (p.kind) {
    case Place::Reg:
        r = raw();
        emit(OpCode::AddrLocal, r, p.reg);
        return r;
    case Place::Global:
        r = raw();
        emit(OpCode::AddrGlobal, r, p.off);
        return r;
    case Place::Ptr:
        if (p.off == 0)
            return p.reg;
        r = raw();
        emit(OpCode::AddrOffset, r, p.reg, p.off);
        return r;
    }
    return 0;
}

// Resolves an expression to a Place, emitting the address arithmetic it needs. Constant offsets
// from fields and constant indexes are folded into the Place; a variable index yields an address
// in a raw temporary. pin keeps an indexed dynamic array alive while the returned address is in
// use.
Place FunctionCompiler::place(const tt::Expr* e, bool pin)
{
    switch (e->op) {
    case Op::Var: {
        const Symbol* sym = e->sym;
        // Globals are registers of the main program's frame; inside a routine they are reached by
        // slot number.
        if (sym->storage == Storage::Global)
            return level_ == 0 ? Place{Place::Reg, sym->slot, 0} : Place{Place::Global, 0, sym->slot};
        if (sym->level == level_)
            return sym->byRef ? Place{Place::Ptr, sym->slot, 0} : Place{Place::Reg, sym->slot, 0};
        // A variable of an enclosing routine: AddrUp takes the address of its slot level_ -
        // sym->level frames out; for a var parameter that slot holds a pointer, which Load then
        // follows.
        int32_t t = raw();
        emit(OpCode::AddrUp, t, sym->slot, 0, level_ - sym->level);
        if (sym->byRef)
            emit(OpCode::Load, t, t, 0);
        return Place{Place::Ptr, t, 0};
    }
    case Op::WithBase:
        return e->byRef ? Place{Place::Ptr, static_cast<int32_t>(e->i), 0}
                        : Place{Place::Reg, static_cast<int32_t>(e->i), 0};
    case Op::Field: {
        Place p = place(e->a, pin);
        if (p.kind == Place::Reg)
            p.reg += static_cast<int32_t>(e->i);
        else
            p.off += static_cast<int32_t>(e->i);
        return p;
    }
    case Op::Index: {
        const Type* at = e->a->type;
        int32_t es = e->type->slots;
        if (e->b->op == Op::ConstInt) {
            Place p = place(e->a, pin);
            int32_t delta = static_cast<int32_t>((e->b->i - at->low) * es);
            if (p.kind == Place::Reg)
                p.reg += delta;
            else
                p.off += delta;
            return p;
        }
        // The index is evaluated before the array's place; Index gets the low bound, element count
        // and element size from a module entry.
        int32_t idx = expr(e->b);
        Place p = place(e->a, pin);
        int32_t addr = addressOf(p);
        int32_t r = raw();
        emit(OpCode::Index, r, addr, idx, mb_.array(at->low, ordinalCount(at), es));
        return Place{Place::Ptr, r, 0};
    }
    case Op::DynIndex: {
        int32_t idx = expr(e->b);
        int32_t arr = expr(e->a);
        if (pin) {
            // Keep the array alive while an address into it is in use.
            int32_t keep = managedTemp(e->a->type);
            emit(OpCode::ArrCopy, keep, arr);
        }
        int32_t r = raw();
        emit(OpCode::ArrElem, r, arr, idx);
        return Place{Place::Ptr, r, 0};
    }
    case Op::OpenIndex: {
        int32_t idx = expr(e->b);
        Place p = place(e->a, pin);
        // An open array takes two consecutive slots; OpenElem reads them from registers, so values
        // held elsewhere are first copied into two raw registers.
        int32_t pair;
        if (p.kind == Place::Reg) {
            pair = p.reg;
        } else {
            pair = raw(2);
            if (p.kind == Place::Global)
                emit(OpCode::GetGlobalN, pair, p.off, 2);
            else
                emit(OpCode::LoadN, pair, p.reg, p.off, 2);
        }
        int32_t r = raw();
        emit(OpCode::OpenElem, r, pair, idx, e->type->slots);
        return Place{Place::Ptr, r, 0};
    }
    default: {
        // Not a variable (a function result, for example): its value in a temporary stands in.
        int32_t v = expr(e, -1, true);
        return Place{Place::Reg, v, 0};
    }
    }
}

// Brings the value at p into a register. With dst >= 0 it always ends in dst; otherwise a register
// already holding it may be returned (borrowed) unless stable asks for a copy that owns its
// reference.
int32_t FunctionCompiler::load(const Place& p, const Type* t, int32_t dst, bool stable)
{
    if (t->slots == 1 && (t->kind == TypeKind::String || t->kind == TypeKind::DynArray)) {
        bool isStr = t->kind == TypeKind::String;
        switch (p.kind) {
        case Place::Reg:
            if (dst >= 0) {
                if (dst != p.reg)
                    emit(isStr ? OpCode::StrCopy : OpCode::ArrCopy, dst, p.reg);
                return dst;
            }
            if (stable) {
                int32_t m = managedTemp(t);
                emit(isStr ? OpCode::StrCopy : OpCode::ArrCopy, m, p.reg);
                return m;
            }
            return p.reg;
        case Place::Global:
        case Place::Ptr: {
            // A plain GetGlobal or Load into a raw register takes no reference of its own: the
            // result is borrowed like a variable's register.
            if (dst < 0 && !stable) {
                int32_t r = raw();
                if (p.kind == Place::Global)
                    emit(OpCode::GetGlobal, r, p.off);
                else
                    emit(OpCode::Load, r, p.reg, p.off);
                return r;
            }
            int32_t d = dst >= 0 ? dst : managedTemp(t);
            if (p.kind == Place::Global && isStr) {
                emit(OpCode::StrGetGlobal, d, p.off);
            } else {
                int32_t addr = p.kind == Place::Global ? addressOf(p) : p.reg;
                emit(isStr ? OpCode::StrLoad : OpCode::ArrLoad, d, addr, p.kind == Place::Global ? 0 : p.off);
            }
            return d;
        }
        }
    }
    if (t->slots == 1) {
        switch (p.kind) {
        case Place::Reg:
            if (dst >= 0 && dst != p.reg)
                emit(OpCode::Mov, dst, p.reg);
            return dst >= 0 ? dst : p.reg;
        case Place::Global: {
            int32_t r = dst >= 0 ? dst : raw();
            emit(OpCode::GetGlobal, r, p.off);
            return r;
        }
        case Place::Ptr: {
            int32_t r = dst >= 0 ? dst : raw();
            emit(OpCode::Load, r, p.reg, p.off);
            return r;
        }
        }
    }
    // Values of several slots.
    if (t->managed) {
        if (p.kind == Place::Reg && dst < 0 && !stable)
            return p.reg;
        // Managed values of several slots are copied by MCopy with the type's module entry;
        // nothing is copied when the value already lives in dst.
        int32_t d = dst >= 0 ? dst : managedTemp(t);
        if (p.kind == Place::Reg && d == p.reg)
            return d;
        int32_t to = addressOf(Place{Place::Reg, d, 0});
        int32_t from = addressOf(p);
        emit(OpCode::MCopy, to, from, mb_.type(t));
        return d;
    }
    if (p.kind == Place::Reg) {
        if (dst >= 0 && dst != p.reg)
            emit(OpCode::MovN, dst, p.reg, t->slots);
        return dst >= 0 ? dst : p.reg;
    }
    int32_t d = dst >= 0 ? dst : raw(t->slots);
    // Counts above 0xFFFF go through MCopy with the type instead of GetGlobalN or LoadN.
    if (t->slots > 0xFFFF) {
        int32_t to = addressOf(Place{Place::Reg, d, 0});
        emit(OpCode::MCopy, to, addressOf(p), mb_.type(t));
    } else if (p.kind == Place::Global) {
        emit(OpCode::GetGlobalN, d, p.off, t->slots);
    } else {
        emit(OpCode::LoadN, d, p.reg, p.off, t->slots);
    }
    return d;
}

// Writes register v to p, the counterpart of load: strings and dynamic arrays by their own copy
// and store instructions, other single slots by plain moves, managed or very large values by
// MCopy, the rest by counted moves. Storing a register onto itself emits nothing.
void FunctionCompiler::store(const Place& p, const Type* t, int32_t v)
{
    if (t->slots == 1 && t->kind == TypeKind::String) {
        switch (p.kind) {
        case Place::Reg:
            if (p.reg != v)
                emit(OpCode::StrCopy, p.reg, v);
            return;
        case Place::Global:
            emit(OpCode::StrSetGlobal, v, p.off);
            return;
        case Place::Ptr:
            emit(OpCode::StrStore, p.reg, p.off, v);
            return;
        }
    }
    if (t->slots == 1 && t->kind == TypeKind::DynArray) {
        switch (p.kind) {
        case Place::Reg:
            if (p.reg != v)
                emit(OpCode::ArrCopy, p.reg, v);
            return;
        case Place::Global: {
            int32_t addr = addressOf(p);
            emit(OpCode::ArrStore, addr, 0, v);
            return;
        }
        case Place::Ptr:
            emit(OpCode::ArrStore, p.reg, p.off, v);
            return;
        }
    }
    if (t->slots == 1) {
        switch (p.kind) {
        case Place::Reg:
            if (p.reg != v)
                emit(OpCode::Mov, p.reg, v);
            return;
        case Place::Global:
            emit(OpCode::SetGlobal, v, p.off);
            return;
        case Place::Ptr:
            emit(OpCode::Store, p.reg, p.off, v);
            return;
        }
    }
    if (t->managed || t->slots > 0xFFFF) {
        if (p.kind == Place::Reg && p.reg == v)
            return;
        int32_t to = addressOf(p);
        int32_t from = addressOf(Place{Place::Reg, v, 0});
        emit(OpCode::MCopy, to, from, mb_.type(t));
        return;
    }
    switch (p.kind) {
    case Place::Reg:
        if (p.reg != v)
            emit(OpCode::MovN, p.reg, v, t->slots);
        return;
    case Place::Global:
        emit(OpCode::SetGlobalN, v, p.off, t->slots);
        return;
    case Place::Ptr:
        emit(OpCode::StoreN, p.reg, p.off, v, t->slots);
        return;
    }
}

}  // namespace shutterhand::pascal

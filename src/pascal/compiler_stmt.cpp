/*
 * Turns a routine's statements into instructions. stmt dispatches on the statement kind and
 * releases the temporaries each statement took, so the next statement reuses them. Jumps target
 * labels from newLabel that bind fixes later; instructions that carry their own target, such as
 * Try and ForUp, are patched through fixups_. nests_ records the enclosing loops, protected
 * blocks, handlers and finally blocks, and leaveTo walks it to unwind them on break, continue and
 * exit. Values reach variables through place, store and copyInto.
 */
#include "pascal/compiler_impl.h"

namespace shutterhand::pascal {

using tt::SOp;

void FunctionCompiler::stmts(std::span<tt::Stmt* const> list)
{
    for (const tt::Stmt* s : list)
        stmt(s);
}

void FunctionCompiler::stmt(const tt::Stmt* s)
{
    // Once an error is reported no further statement is compiled.
    if (failed_)
        return;
    setPos(s->pos);
    // Temporaries taken by this statement, nested statements included, are freed by release(m) at
    // its end.
    TempMark m = mark();
    switch (s->op) {
    case SOp::Empty:
        break;
    case SOp::Block:
        stmts(s->body);
        break;
    case SOp::Assign:
        assign(s);
        break;
    case SOp::PropSet:
        propSet(s);
        break;
    case SOp::StrCharSet:
        strCharSet(s);
        break;
    case SOp::Eval: {
        const tt::Expr* e = s->a;
        int32_t r = expr(e);
        // A dropped function result still owns its references.
        (void)r;
        break;
    }
    case SOp::If:
        ifStmt(s);
        break;
    case SOp::Case:
        caseStmt(s);
        break;
    case SOp::For:
        forStmt(s);
        break;
    case SOp::While:
        whileStmt(s);
        break;
    case SOp::Repeat:
        repeatStmt(s);
        break;
    case SOp::Break:
    case SOp::Continue: {
        // Break and continue act on the innermost loop; outside any loop nothing is emitted.
        for (std::size_t i = nests_.size(); i-- > 0;) {
            if (nests_[i].kind == Nest::Loop) {
                leaveTo(i, s->op == SOp::Break ? nests_[i].breakLabel : nests_[i].continueLabel);
                break;
            }
        }
        break;
    }
    case SOp::Exit:
        exitStmt(s);
        break;
    case SOp::TryExcept:
        tryExcept(s);
        break;
    case SOp::TryFinally:
        tryFinally(s);
        break;
    case SOp::Raise:
        // A raise without an object reraises the exception being handled.
        if (s->a == nullptr) {
            emit(OpCode::Reraise);
        } else {
            int32_t r = expr(s->a);
            emit(OpCode::Raise, r);
        }
        break;
    case SOp::With:
        withStmt(s);
        break;
    }
    // Nested statements moved the position; setting it back reports whatever follows at this
    // statement.
    setPos(s->pos);
    release(m);
}

// Leaves the constructs nested inside nests_[target] (exclusive) on the way to `label`: protected
// blocks are closed, finally blocks run, handled exceptions are dropped.
void FunctionCompiler::leaveTo(std::size_t target, int label)
{
    // SIZE_MAX unwinds every nest, as exit needs. Example: break with nests [Loop, TryBody,
    // FinallyGuard] and target 0 stops at 1: the FinallyGuard pops its handler and runs its
    // finally block, then the TryBody pops its handler, then the jump to the break label follows.
    std::size_t stop = target == SIZE_MAX ? 0 : target + 1;
    for (std::size_t i = nests_.size(); i > stop; --i) {
        const Nest& n = nests_[i - 1];
        switch (n.kind) {
        case Nest::Loop:
            break;
        case Nest::TryBody:
            emit(OpCode::PopTry);
            break;
        case Nest::FinallyGuard: {
            emit(OpCode::PopTry);
            int next = newLabel();
            // Leave runs the finally block at finallyLabel and continues at next, where unwinding
            // goes on.
            emitJump(OpCode::Leave, 0, n.finallyLabel, next);
            bind(next);
            break;
        }
        case Nest::HandlerBody:
        case Nest::FinallyBody:
            emit(OpCode::PopControl);
            break;
        }
    }
    emitJump(OpCode::Jump, 0, 0, label);
}

void FunctionCompiler::exitStmt(const tt::Stmt* s)
{
    if (s->a != nullptr) {
        // Exit(value) sets the result first.
        Place result{Place::Reg, 0, 0};
        copyInto(result, routine_.sig.result, s->a);
    }
    leaveTo(SIZE_MAX, exitLabel_);
}

void FunctionCompiler::assign(const tt::Stmt* s)
{
    const tt::Expr* target = s->a;
    const tt::Expr* value = s->b;
    const Type* t = target->type;
    // Only a string target assigned a concatenation can grow in place; appendChain returns false
    // when that is not possible and the general path runs.
    if (t->kind == TypeKind::String && value->op == tt::Op::Binary
        && static_cast<tt::BinOp>(value->sub) == tt::BinOp::Concat && appendChain(target, value))
        return;
    copyInto(place(target, false), t, value);
}

// s := s + a + b + ... appends the pieces to s in place (when s is not shared): building a text piece
// by piece in a loop then takes time in proportion to its length.
bool FunctionCompiler::appendChain(const tt::Expr* target, const tt::Expr* value)
{
    Pieces pieces;
    concatPieces(value, pieces);
    bool fixed = true;
    // The chain must start with the target itself (s in s := s + ...).
    if (!samePlace(target, pieces[0], fixed))
        return false;
    std::span<const tt::Expr* const> rest = pieces.span().subspan(1);
    bool writes = false;
    for (const tt::Expr* piece : rest)
        writes = writes || mayWrite(piece);
    // An element picked by an index could be another one once a call has run: the value is built
    // first and stored where the target is then.
    if (writes && !fixed)
        return false;
    // Among several pieces, a call that may change the target sees the target read before it (the
    // value Free Pascal gives); the text then grows in place only if the call left it alone. With a
    // single piece the target is read after the call, again as Free Pascal does.
    int32_t kept = -1;
    // Example: with s a local and F a script function, s := s + F + 'x' sets writes with two
    // remaining pieces, so s is first copied into kept.
    if (writes && rest.size() > 1) {
        kept = managedTemp(bt_.stringType);
        expr(pieces[0], kept);
    }
    int32_t block = pieceBlock(rest);
    auto count = static_cast<int32_t>(rest.size());
    setPos(value->pos);
    int32_t reg;
    // A target in a register of this frame is appended to directly; other targets go through an
    // address, or a Ptr place's register and offset.
    if (kept < 0 && isDirect(target, reg)) {
        emit(OpCode::Append, reg, block, 0, count);
        return true;
    }
    Place p = place(target, false);
    if (kept >= 0)
        emit(OpCode::AppendKept, addressOf(p), kept, block, count);
    else if (p.kind == Place::Ptr)
        emit(OpCode::AppendAt, p.reg, p.off, block, count);
    else
        emit(OpCode::AppendAt, addressOf(p), 0, block, count);
    return true;
}

// Evaluates `value` and stores it at `p`. The value is computed before the place is used, so that a
// call inside the value cannot invalidate an address into an array.
void FunctionCompiler::copyInto(const Place& pIn, const Type* t, const tt::Expr* value)
{
    Place p = pIn;
    // A register target receives the value directly, with no separate store.
    if (p.kind == Place::Reg) {
        expr(value, p.reg);
        return;
    }
    int32_t v = expr(value, -1, true);
    store(p, t, v);
}

void FunctionCompiler::propSet(const tt::Stmt* s)
{
    // The setter gets the object, the property's index arguments and the assigned value as its
    // extra argument; there is no result.
    const Member* m = s->member;
    nativeCall(m->setter, m->setSig, m->name, s->a, s->args, s->b, nullptr, -1);
}

void FunctionCompiler::strCharSet(const tt::Stmt* s)
{
    // The character and index are evaluated before the string's place, for the reason given at
    // copyInto.
    int32_t c = expr(s->c);
    int32_t i = expr(s->b);
    Place p = place(s->a, false);
    int32_t addr = addressOf(p);
    if (p.kind == Place::Ptr && p.off != 0) {
        int32_t moved = raw();
        emit(OpCode::AddrOffset, moved, addr, p.off);
        addr = moved;
    }
    emit(OpCode::StrSetChar, addr, i, c);
}

void FunctionCompiler::ifStmt(const tt::Stmt* s)
{
    // Without an else part both labels bind at the same point.
    int elseLabel = newLabel();
    int endLabel = newLabel();
    condJump(s->a, elseLabel, false);
    stmts(s->body);
    if (!s->elseBody.empty()) {
        emitJump(OpCode::Jump, 0, 0, endLabel);
        bind(elseLabel);
        stmts(s->elseBody);
    } else {
        bind(elseLabel);
    }
    bind(endLabel);
}

void FunctionCompiler::caseStmt(const tt::Stmt* s)
{
    int endLabel = newLabel();
    std::vector<int> armLabels;
    // Each string label is compared by StrEq against its strLow value only; the selector is held
    // stably across the repeated constant loads.
    if (s->cls == tt::Cls::Str) {
        int32_t sel = expr(s->a, -1, true);
        int32_t flag = raw();
        int32_t k = managedTemp(bt_.stringType);
        for (const tt::CaseArm& arm : s->arms) {
            int label = newLabel();
            armLabels.push_back(label);
            for (const tt::CaseRange& r : arm.ranges) {
                emit(OpCode::StrLoadConst, k, mb_.string(r.strLow));
                emit(OpCode::StrEq, flag, sel, k);
                emitJump(OpCode::JumpTrue, flag, 0, label);
            }
        }
    } else {
        int32_t sel = expr(s->a);
        auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
        // Tests run in arm order and the first match jumps to its arm; values outside the 32-bit
        // immediate range are compared against a constant register.
        for (const tt::CaseArm& arm : s->arms) {
            int label = newLabel();
            armLabels.push_back(label);
            for (const tt::CaseRange& r : arm.ranges) {
                if (r.low == r.high) {
                    if (fits(r.low))
                        emitJump(OpCode::JumpEqI, sel, static_cast<int32_t>(r.low), label);
                    else
                        emitJump(OpCode::JumpEq, sel, constReg(r.low), label);
                } else {
                    // A range jumps to its arm when low <= sel <= high. Example: for 3..5 with sel
                    // 7, neither JumpLtI nor JumpLeI jumps, so control reaches skip and the next
                    // range.
                    int skip = newLabel();
                    if (fits(r.low))
                        emitJump(OpCode::JumpLtI, sel, static_cast<int32_t>(r.low), skip);
                    else
                        emitJump(OpCode::JumpLt, sel, constReg(r.low), skip);
                    if (fits(r.high))
                        emitJump(OpCode::JumpLeI, sel, static_cast<int32_t>(r.high), label);
                    else
                        emitJump(OpCode::JumpLe, sel, constReg(r.high), label);
                    bind(skip);
                }
            }
        }
    }
    // With no match, control falls through the tests into the else statements; the arm bodies
    // follow, each ending with a jump to the end.
    stmts(s->elseBody);
    emitJump(OpCode::Jump, 0, 0, endLabel);
    for (std::size_t i = 0; i < s->arms.size(); ++i) {
        bind(armLabels[i]);
        stmt(s->arms[i].body);
        emitJump(OpCode::Jump, 0, 0, endLabel);
    }
    bind(endLabel);
}

void FunctionCompiler::forStmt(const tt::Stmt* s)
{
    const tt::Expr* var = s->a;
    const Type* vt = var->type;
    // slot2 < 0 means the loop variable is itself a register and serves as the counter; otherwise
    // the counter is hidden register slot2, copied into the variable at the top of each pass.
    bool direct = s->slot2 < 0;
    int32_t counter = direct ? 0 : s->slot2;
    if (direct && !isDirect(var, counter)) {
        fail(s->pos, "Internal error: loop variable is not a register");
        return;
    }
    // The limit goes into hidden register s->slot, evaluated once, after the start value.
    int32_t limit = s->slot;
    expr(s->b, counter);
    expr(s->c, limit);
    // A limit beyond the variable's type would step the variable out of its range: an upward loop
    // stops at the type's highest value, a downward one at its lowest. (A limit on the other side
    // just means no iterations.)
    const Type* lt = s->c->type;
    // Example: for b := 250 to 1000 with b a Byte: when the limit's type reaches above 255, Min64
    // brings the limit down to 255.
    if (s->downto ? lt->low < vt->low : lt->high > vt->high) {
        int32_t bound = constReg(s->downto ? vt->low : vt->high);
        emit(s->downto ? OpCode::Max64 : OpCode::Min64, limit, limit, bound);
    }
    int endLabel = newLabel();
    int bodyLabel = newLabel();
    int contLabel = newLabel();
    // An empty range skips the loop: upward when limit < counter, downward when counter < limit.
    if (s->downto)
        emitJump(OpCode::JumpLt, counter, limit, endLabel);
    else
        emitJump(OpCode::JumpLt, limit, counter, endLabel);
    bind(bodyLabel);
    if (!direct) {
        Place p = place(var, false);
        store(p, vt, counter);
    }
    nests_.push_back(Nest{Nest::Loop, endLabel, contLabel, -1});
    stmts(s->body);
    nests_.pop_back();
    bind(contLabel);
    setPos(s->pos);
    // ForUp or ForDown sits at the loop's end; its target, bodyLabel, is patched through fixups_.
    // Continue lands just before it.
    int32_t at = emit(s->downto ? OpCode::ForDown : OpCode::ForUp, counter, limit, 0);
    fixups_.push_back(Fixup{at, bodyLabel});
    bind(endLabel);
}

void FunctionCompiler::whileStmt(const tt::Stmt* s)
{
    int top = newLabel();
    int endLabel = newLabel();
    bind(top);
    // The condition's temporaries are released right after the test, inside the loop, so the body
    // can reuse them on every pass.
    TempMark m = mark();
    condJump(s->a, endLabel, false);
    release(m);
    nests_.push_back(Nest{Nest::Loop, endLabel, top, -1});
    stmts(s->body);
    nests_.pop_back();
    setPos(s->pos);
    emitJump(OpCode::JumpBack, 0, 0, top);
    bind(endLabel);
}

void FunctionCompiler::repeatStmt(const tt::Stmt* s)
{
    int top = newLabel();
    int endLabel = newLabel();
    int contLabel = newLabel();
    bind(top);
    nests_.push_back(Nest{Nest::Loop, endLabel, contLabel, -1});
    stmts(s->body);
    nests_.pop_back();
    bind(contLabel);
    setPos(s->a->pos);
    TempMark m = mark();
    // The loop ends when the condition is true; continue lands on contLabel just before this test.
    condJump(s->a, endLabel, true);
    release(m);
    emitJump(OpCode::JumpBack, 0, 0, top);
    bind(endLabel);
}

void FunctionCompiler::tryExcept(const tt::Stmt* s)
{
    int handlerLabel = newLabel();
    int endLabel = newLabel();
    // Try is emitted with x = 0 here and x = 1 in tryFinally; the handler address is patched
    // through fixups_.
    int32_t at = emit(OpCode::Try, 0, 0, 0, 0);
    fixups_.push_back(Fixup{at, handlerLabel});
    nests_.push_back(Nest{Nest::TryBody});
    stmts(s->body);
    nests_.pop_back();
    // A body that ends normally pops its handler and skips all handlers.
    emit(OpCode::PopTry);
    emitJump(OpCode::Jump, 0, 0, endLabel);
    bind(handlerLabel);
    // Handlers are tried in order: ExcIs tests the current exception against the handler's class,
    // the first match runs, and EndExcept follows its body.
    for (const tt::Handler& h : s->handlers) {
        setPos(h.body != nullptr ? h.body->pos : s->pos);
        int next = newLabel();
        int32_t flag = raw();
        emit(OpCode::ExcIs, flag, 0, mb_.klass(h.cls));
        emitJump(OpCode::JumpFalse, flag, 0, next);
        if (h.variable != nullptr) {
            // The handler's variable is a hidden local of this frame.
            emit(OpCode::ExcObject, h.variable->slot);
        }
        nests_.push_back(Nest{Nest::HandlerBody});
        stmt(h.body);
        nests_.pop_back();
        emit(OpCode::EndExcept);
        emitJump(OpCode::Jump, 0, 0, endLabel);
        bind(next);
    }
    // When s->downto is set or elseBody has statements, an exception no handler matched is handled
    // by elseBody; otherwise Reraise passes it on.
    if (s->downto || !s->elseBody.empty()) {
        nests_.push_back(Nest{Nest::HandlerBody});
        stmts(s->elseBody);
        nests_.pop_back();
        emit(OpCode::EndExcept);
        emitJump(OpCode::Jump, 0, 0, endLabel);
    } else {
        emit(OpCode::Reraise);
    }
    bind(endLabel);
}

void FunctionCompiler::tryFinally(const tt::Stmt* s)
{
    int finallyLabel = newLabel();
    int32_t at = emit(OpCode::Try, 0, 0, 0, 1);
    fixups_.push_back(Fixup{at, finallyLabel});
    // finallyLabel is kept so that break, continue or exit from the body run the finally block on
    // the way out.
    nests_.push_back(Nest{Nest::FinallyGuard, -1, -1, finallyLabel});
    stmts(s->body);
    nests_.pop_back();
    // Normal completion pops the handler, emits FinallyNormal and falls into the finally block,
    // whose statements are in s->elseBody.
    emit(OpCode::PopTry);
    emit(OpCode::FinallyNormal);
    bind(finallyLabel);
    nests_.push_back(Nest{Nest::FinallyBody});
    stmts(s->elseBody);
    nests_.pop_back();
    emit(OpCode::EndFinally);
}

void FunctionCompiler::withStmt(const tt::Stmt* s)
{
    // Each binding is evaluated once into its slot before the body: an address binding gets the
    // object's address, with pin set so an indexed dynamic array stays alive during the body;
    // other bindings get the value.
    for (const tt::WithBinding& b : s->withs) {
        if (b.isAddress) {
            Place p = place(b.object, true);
            int32_t addr = addressOf(p);
            if (p.kind == Place::Ptr && p.off != 0)
                emit(OpCode::AddrOffset, b.slot, addr, p.off);
            else
                emit(OpCode::Mov, b.slot, addr);
        } else {
            expr(b.object, b.slot);
        }
    }
    stmts(s->body);
}

}  // namespace shutterhand::pascal

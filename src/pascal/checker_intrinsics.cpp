/*
 * Checks calls to the compiler-implemented routines such as Concat, Inc, Ord, Length, SetLength,
 * Min and Exit, chosen by the symbol's intrinsic id. Each case validates the argument count and
 * types, folds the call to a constant when its operands are constant or the answer follows from
 * the type alone, and otherwise builds one Op::Intrinsic node whose sub is the id and whose args
 * are the checked operands. A rejected argument yields an error node, while an argument that is
 * already an error is returned unchanged so no second message is reported. Intrinsic::None and ids
 * without a case end in "Unsupported routine".
 */
#include "pascal/checker_impl.h"

#include <cmath>
#include <cstdlib>

namespace shutterhand::pascal {

using tt::Intrinsic;
using tt::Op;

tt::Expr* Checker::intrinsic(Symbol* sym, std::span<ast::Expr* const> args, SourcePos pos, bool hasArgs)
{
    (void)hasArgs;
    auto id = static_cast<Intrinsic>(sym->intrinsic);
    // Builds the generic node: sub records which intrinsic it is, and args takes arena_.copy of
    // items, because items is a local vector that ends with the call.
    auto make = [&](const Type* type, std::vector<tt::Expr*> items) {
        tt::Expr* n = node(Op::Intrinsic, type, pos);
        n->sub = static_cast<uint8_t>(id);
        n->args = arena_.copy(items);
        return n;
    };
    // Both bounds are inclusive; Concat passes args.size() as the maximum, so only its minimum can
    // fail.
    auto argCount = [&](std::size_t min, std::size_t max) {
        if (args.size() < min) {
            error(pos, "Not enough actual parameters");
            return false;
        }
        if (args.size() > max) {
            error(pos, "Too many actual parameters");
            return false;
        }
        return true;
    };
    // A type name given as the argument of Low, High (or a cast-like use).
    auto typeArgument = [&](const ast::Expr* a) -> const Type* {
        // Only a bare name that resolves to a Type symbol counts; anything else gives nullptr and
        // the caller checks the argument as an ordinary expression.
        if (a->kind != ast::ExprKind::Name)
            return nullptr;
        auto* n = static_cast<const ast::NameExpr*>(a);
        Symbol* s = n->name.empty() ? nullptr : lookup(n->name);
        if (s != nullptr && s->kind == SymKind::Type)
            return s->type;
        if (s == nullptr && a->kind == ast::ExprKind::Name)
            return nullptr;
        return nullptr;
    };

    switch (id) {
    case Intrinsic::Concat: {
        // Concat(a, b, ...) is a + b + ...: strings and characters, at least one.
        if (!argCount(1, args.size()))
            return errorNode(pos);
        tt::Expr* chain = nullptr;
        for (const ast::Expr* a : args) {
            tt::Expr* v = expr(a);
            if (isError(v))
                return v;
            if (!isString(v->type) && !isChar(v->type)) {
                incompatible(a->pos, bt_.stringType, v->type);
                return errorNode(pos);
            }
            // Characters are widened here so that every link of the chain is a Str-class string.
            v = coerce(v, bt_.stringType, a->pos);
            if (chain == nullptr) {
                chain = v;
            } else if (chain->op == Op::ConstStr && v->op == Op::ConstStr) {
                chain = constStr(arena_.copy(std::string(chain->s) + std::string(v->s)), pos);
            } else {
                // Other pieces extend a left-leaning chain of Binary Concat nodes.
                tt::Expr* n = node(Op::Binary, bt_.stringType, pos);
                n->sub = static_cast<uint8_t>(tt::BinOp::Concat);
                n->cls = tt::Cls::Str;
                n->a = chain;
                n->b = v;
                chain = n;
            }
        }
        return chain;
    }
    case Intrinsic::Inc:
    case Intrinsic::Dec: {
        if (!argCount(1, 2))
            return errorNode(pos);
        tt::Expr* v = expr(args[0]);
        if (isError(v))
            return v;
        // Boolean is refused even though it is ordinal.
        if (!isOrdinal(v->type) || isBoolean(v->type)) {
            error(args[0]->pos, "Ordinal type required");
            return errorNode(pos);
        }
        // Inc and Dec change their first argument, so it must be writable.
        if (!requireWritable(v, args[0]->pos))
            return errorNode(pos);
        tt::Expr* amount = nullptr;
        if (args.size() == 2) {
            amount = expr(args[1]);
            if (isError(amount))
                return amount;
            if (!isInteger(amount->type)) {
                incompatible(args[1]->pos, bt_.integerType, amount->type);
                return errorNode(pos);
            }
        } else {
            // Without a second argument the step is the Integer constant 1, so the node always has
            // exactly two operands.
            amount = constInt(1, bt_.integerType, pos);
        }
        return make(bt_.voidType, {v, amount});
    }
    case Intrinsic::Ord: {
        if (!argCount(1, 1))
            return errorNode(pos);
        tt::Expr* v = ordinalValue(args[0]);
        if (isError(v))
            return v;
        // The result type follows the argument's ordinal kind: S64 gives Int64, U32 gives
        // Cardinal, and any other kind gives Integer. A constant keeps its value and only changes
        // type; otherwise an OrdToOrd conversion wraps it.
        const Type* rt = v->type->ord == OrdKind::S64 ? bt_.int64Type
            : v->type->ord == OrdKind::U32            ? bt_.cardinalType
                                                      : bt_.integerType;
        if (v->op == Op::ConstInt)
            return constInt(v->i, rt, pos);
        tt::Expr* c = node(Op::Convert, rt, pos);
        c->sub = static_cast<uint8_t>(tt::Conv::OrdToOrd);
        c->a = v;
        return c;
    }
    case Intrinsic::Chr: {
        if (!argCount(1, 1))
            return errorNode(pos);
        tt::Expr* v = expr(args[0]);
        if (isError(v))
            return v;
        if (!isInteger(v->type)) {
            incompatible(args[0]->pos, bt_.integerType, v->type);
            return errorNode(pos);
        }
        if (v->op == Op::ConstInt)
            return constInt(static_cast<uint8_t>(v->i), bt_.charType, pos);
        tt::Expr* c = node(Op::Convert, bt_.charType, pos);
        c->sub = static_cast<uint8_t>(tt::Conv::Truncate);
        c->cls = clsOf(v->type);
        c->a = v;
        return c;
    }
    case Intrinsic::Succ:
    case Intrinsic::Pred:
    case Intrinsic::Odd: {
        if (!argCount(1, 1))
            return errorNode(pos);
        tt::Expr* v = ordinalValue(args[0]);
        if (isError(v))
            return v;
        // Odd accepts integers only, not every ordinal. The constant case tests the low bit, so a
        // ConstInt of -3 gives true because -3 & 1 is 1 in two's complement.
        if (id == Intrinsic::Odd) {
            if (!isInteger(v->type)) {
                incompatible(args[0]->pos, bt_.integerType, v->type);
                return errorNode(pos);
            }
            if (v->op == Op::ConstInt)
                return constInt((v->i & 1) != 0, bt_.booleanType, pos);
            return make(bt_.booleanType, {v});
        }
        // Constant Succ and Pred are checked against the argument's own type bounds: for a
        // subrange 1..10 holding 10, Succ gives 11 and is rejected. Non-constant values get no
        // check here and become a node of the same type.
        if (v->op == Op::ConstInt) {
            int64_t r = v->i + (id == Intrinsic::Succ ? 1 : -1);
            if (r < v->type->low || r > v->type->high) {
                error(args[0]->pos, "Constant expression violates subrange bounds");
                return errorNode(pos);
            }
            return constInt(r, v->type, pos);
        }
        return make(v->type, {v});
    }
    case Intrinsic::Low:
    case Intrinsic::High: {
        if (!argCount(1, 1))
            return errorNode(pos);
        bool high = id == Intrinsic::High;
        // A type name is tried first; only when the argument is not one is it checked as an
        // expression, and v is then non-null.
        const Type* t = typeArgument(args[0]);
        tt::Expr* v = nullptr;
        if (t == nullptr) {
            v = expr(args[0]);
            if (isError(v))
                return v;
            t = v->type;
        }
        if (t == &errorType_)
            return errorNode(pos);
        // Ordinal bounds come straight from the type; a static array gives its own low and high,
        // typed with its index type.
        if (isOrdinal(t))
            return constInt(high ? t->high : t->low, t, pos);
        if (t->kind == TypeKind::StaticArray)
            return constInt(high ? t->high : t->low, t->index, pos);
        // Dynamic, open and string bounds need a value, so a type name of these kinds falls
        // through to the error. Low is the constant 1 for strings and 0 for arrays; High is left
        // to a runtime node.
        if (v != nullptr
            && (t->kind == TypeKind::DynArray || t->kind == TypeKind::OpenArray || t->kind == TypeKind::String)) {
            if (!high)
                return constInt(t->kind == TypeKind::String ? 1 : 0, bt_.integerType, pos);
            return make(bt_.integerType, {v});
        }
        error(args[0]->pos, "Ordinal or array type required");
        return errorNode(pos);
    }
    case Intrinsic::Length: {
        if (!argCount(1, 1))
            return errorNode(pos);
        tt::Expr* v = expr(args[0]);
        if (isError(v))
            return v;
        const Type* t = v->type;
        // A static array's length comes from its type, a ConstStr's from its size, and a Char's is
        // 1; strings and dynamic and open arrays are measured at run time.
        if (t->kind == TypeKind::StaticArray)
            return constInt(ordinalCount(t), bt_.integerType, pos);
        if (v->op == Op::ConstStr)
            return constInt(static_cast<int64_t>(v->s.size()), bt_.integerType, pos);
        if (isChar(t))
            return constInt(1, bt_.integerType, pos);
        if (t->kind == TypeKind::String || t->kind == TypeKind::DynArray || t->kind == TypeKind::OpenArray)
            return make(bt_.integerType, {v});
        error(args[0]->pos, "String or array type required");
        return errorNode(pos);
    }
    case Intrinsic::SetLength: {
        // argCount is not used here because the maximum depends on the number of array dimensions.
        if (args.size() < 2) {
            error(pos, "Not enough actual parameters");
            return errorNode(pos);
        }
        tt::Expr* v = expr(args[0]);
        if (isError(v))
            return v;
        if (!requireWritable(v, args[0]->pos))
            return errorNode(pos);
        const Type* t = v->type;
        std::size_t dims = 0;
        // dims counts nested dynamic-array levels: for array of array of Integer it is 2, so
        // SetLength(a, 3, 4) is accepted and a third length is rejected. A string has exactly one
        // length.
        for (const Type* d = t; d->kind == TypeKind::DynArray; d = d->elem)
            ++dims;
        if (t->kind == TypeKind::String)
            dims = 1;
        if (dims == 0) {
            error(args[0]->pos, "String or dynamic array type required");
            return errorNode(pos);
        }
        if (args.size() - 1 > dims) {
            error(pos, "Too many actual parameters");
            return errorNode(pos);
        }
        std::vector<tt::Expr*> items{v};
        for (std::size_t i = 1; i < args.size(); ++i) {
            tt::Expr* n = expr(args[i]);
            if (isError(n))
                return n;
            // Lengths must be integers but, unlike Copy's operands, they are stored without
            // widening.
            if (!isInteger(n->type)) {
                incompatible(args[i]->pos, bt_.integerType, n->type);
                return errorNode(pos);
            }
            items.push_back(n);
        }
        return make(bt_.voidType, items);
    }
    case Intrinsic::Copy: {
        if (!argCount(2, 3))
            return errorNode(pos);
        tt::Expr* v = expr(args[0]);
        if (isError(v))
            return v;
        // A Char is widened to a string first, so a single character is accepted as the source.
        if (isChar(v->type))
            v = coerce(v, bt_.stringType, args[0]->pos);
        if (v->type->kind != TypeKind::String && v->type->kind != TypeKind::DynArray) {
            error(args[0]->pos, "String or dynamic array type required");
            return errorNode(pos);
        }
        std::vector<tt::Expr*> items{v};
        for (std::size_t i = 1; i < args.size(); ++i) {
            tt::Expr* n = coerce(expr(args[i]), bt_.int64Type, args[i]->pos);
            if (isError(n))
                return n;
            items.push_back(n);
        }
        // With the count omitted, 2147483647 (the largest int32 value) is supplied, so the node
        // always carries source, index and count; the result keeps the source's type.
        if (args.size() == 2)
            items.push_back(constInt(2147483647, bt_.int64Type, pos));
        return make(v->type, items);
    }
    case Intrinsic::Abs:
    case Intrinsic::Sqr: {
        if (!argCount(1, 1))
            return errorNode(pos);
        tt::Expr* v = expr(args[0]);
        if (isError(v))
            return v;
        if (isInteger(v->type)) {
            // Integer arguments of kind S64 or U32 produce Int64, and all others produce Integer.
            const Type* rt
                = v->type->ord == OrdKind::S64 || v->type->ord == OrdKind::U32 ? bt_.int64Type : bt_.integerType;
            if (v->op == Op::ConstInt) {
                // Folding multiplies and negates in unsigned arithmetic, which wraps instead of
                // overflowing. An Integer result is then cut to 32 bits, so Sqr of a ConstInt
                // 50000 gives 2,500,000,000 - 4,294,967,296 = -1,794,967,296.
                uint64_t x = static_cast<uint64_t>(v->i);
                int64_t r = id == Intrinsic::Abs ? (v->i < 0 ? static_cast<int64_t>(0 - x) : v->i)
                                                 : static_cast<int64_t>(x * x);
                if (rt == bt_.integerType)
                    r = static_cast<int32_t>(r);
                return constInt(r, rt, pos);
            }
            v = coerce(v, rt, args[0]->pos);
            tt::Expr* n = make(rt, {v});
            n->cls = clsOf(rt);
            return n;
        }
        if (isFloat(v->type)) {
            if (v->op == Op::ConstFloat)
                return constFloat(id == Intrinsic::Abs ? std::fabs(v->f) : v->f * v->f, pos);
            tt::Expr* n = make(bt_.extendedType, {v});
            n->cls = tt::Cls::F64;
            return n;
        }
        error(args[0]->pos, "Numeric type required");
        return errorNode(pos);
    }
    case Intrinsic::Min:
    case Intrinsic::Max: {
        if (!argCount(2, 2))
            return errorNode(pos);
        // Both arguments are checked before either error test, so each one reports its own
        // problems.
        tt::Expr* a = expr(args[0]);
        tt::Expr* b = expr(args[1]);
        if (isError(a) || isError(b))
            return errorNode(pos);
        if (!isNumeric(a->type) || !isNumeric(b->type)) {
            error(!isNumeric(a->type) ? args[0]->pos : args[1]->pos, "Numeric type required");
            return errorNode(pos);
        }
        bool isMax = id == Intrinsic::Max;
        // If either side is a float, both are coerced to Extended, and the call folds only when
        // both coerced operands are ConstFloat.
        if (isFloat(a->type) || isFloat(b->type)) {
            a = coerce(a, bt_.extendedType, args[0]->pos);
            b = coerce(b, bt_.extendedType, args[1]->pos);
            if (a->op == Op::ConstFloat && b->op == Op::ConstFloat)
                return constFloat(isMax ? (a->f > b->f ? a->f : b->f) : (a->f < b->f ? a->f : b->f), pos);
            tt::Expr* n = make(bt_.extendedType, {a, b});
            n->cls = tt::Cls::F64;
            return n;
        }
        // Integer results are Int64 when either side is S64 or U32, else Integer; constant
        // operands fold with std::min or std::max on their 64-bit values.
        const Type* rt = (a->type->ord == OrdKind::S64 || b->type->ord == OrdKind::S64 || a->type->ord == OrdKind::U32
                          || b->type->ord == OrdKind::U32)
            ? bt_.int64Type
            : bt_.integerType;
        if (a->op == Op::ConstInt && b->op == Op::ConstInt)
            return constInt(isMax ? std::max(a->i, b->i) : std::min(a->i, b->i), rt, pos);
        tt::Expr* n = make(rt, {a, b});
        n->cls = tt::Cls::I64;
        return n;
    }
    case Intrinsic::Exit: {
        if (!argCount(0, 1))
            return errorNode(pos);
        std::vector<tt::Expr*> items;
        if (args.size() == 1) {
            // A value is accepted only when routine_ is a function above level 0. It is checked
            // with the function's result type as the expected type and then coerced to that type.
            if (routine_->level == 0 || !routine_->isFunction) {
                error(args[0]->pos, "Exit with a value is only allowed in functions");
                return errorNode(pos);
            }
            tt::Expr* v = coerce(expr(args[0], routine_->sig.result), routine_->sig.result, args[0]->pos);
            if (isError(v))
                return v;
            items.push_back(v);
        }
        return make(bt_.voidType, items);
    }
    case Intrinsic::Break:
    case Intrinsic::Continue:
        if (!argCount(0, 0))
            return errorNode(pos);
        // A zero loopDepth_ means the call is not inside any loop being checked.
        if (loopDepth_ == 0) {
            error(pos, std::string(id == Intrinsic::Break ? "Break" : "Continue") + " outside of a loop");
            return errorNode(pos);
        }
        return make(bt_.voidType, {});
    case Intrinsic::Assigned: {
        if (!argCount(1, 1))
            return errorNode(pos);
        tt::Expr* v = expr(args[0]);
        if (isError(v))
            return v;
        // Besides class and dynamic-array values, an expression of the Nil type is accepted, so
        // Assigned(nil) passes.
        if (!isClass(v->type) && v->type->kind != TypeKind::DynArray && v->type->kind != TypeKind::Nil) {
            error(args[0]->pos, "Class or dynamic array type required");
            return errorNode(pos);
        }
        return make(bt_.booleanType, {v});
    }
    case Intrinsic::FreeAndNil: {
        if (!argCount(1, 1))
            return errorNode(pos);
        tt::Expr* v = expr(args[0]);
        if (isError(v))
            return v;
        // FreeAndNil clears the reference it frees, so it needs a writable class variable.
        if (!isClass(v->type)) {
            error(args[0]->pos, "Class type required");
            return errorNode(pos);
        }
        if (!requireWritable(v, args[0]->pos))
            return errorNode(pos);
        return make(bt_.voidType, {v});
    }
    case Intrinsic::Include:
    case Intrinsic::Exclude: {
        if (!argCount(2, 2))
            return errorNode(pos);
        tt::Expr* s = expr(args[0]);
        if (isError(s))
            return s;
        if (s->type->kind != TypeKind::Set) {
            error(args[0]->pos, "Set type required");
            return errorNode(pos);
        }
        if (!requireWritable(s, args[0]->pos))
            return errorNode(pos);
        // The element is checked as an ordinal and coerced to the set's element type; the set must
        // be writable because it is changed in place.
        tt::Expr* e = coerce(ordinalValue(args[1]), s->type->elem, args[1]->pos);
        if (isError(e))
            return e;
        return make(bt_.voidType, {s, e});
    }
    case Intrinsic::Random: {
        if (!argCount(0, 1))
            return errorNode(pos);
        if (args.empty())
            return make(bt_.extendedType, {});
        tt::Expr* n = expr(args[0]);
        if (isError(n))
            return n;
        if (!isInteger(n->type)) {
            incompatible(args[0]->pos, bt_.integerType, n->type);
            return errorNode(pos);
        }
        // The result is Int64 only for an S64 argument, and U32 or narrower kinds give Integer,
        // while the range is always passed on widened to Int64.
        const Type* rt = n->type->ord == OrdKind::S64 ? bt_.int64Type : bt_.integerType;
        return make(rt, {coerce(n, bt_.int64Type, args[0]->pos)});
    }
    case Intrinsic::None:
        break;
    }
    // Reached by Intrinsic::None and by any id that has no case above.
    error(pos, "Unsupported routine");
    return errorNode(pos);
}

}  // namespace shutterhand::pascal

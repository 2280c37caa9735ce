/*
 * Type-checks unary and binary operator expressions, plus set and array constructors, and turns
 * them into typed-tree nodes, folding the result to a constant when every operand is already
 * constant. binaryExpr handles "is", "as" and "in" itself and sends every other operator to
 * comparison or arithmetic, using the kOperatorMappings table to choose between them. Sets are
 * kept as four 64-bit words holding elements 0 to 255. Constant sets and concatenated constant
 * strings are stored in arena_. Every failure reports an error and returns an error node, which
 * callers test with isError before using the node.
 */
#include "pascal/checker_impl.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace shutterhand::pascal {

using tt::Op;

// Operators: arithmetic, comparisons, set constructors and array constructors, with constant folding.

namespace {

// What each binary operator of the syntax tree becomes in the typed tree, by the kind of its operands:
// integers (and Booleans for xor), reals, sets, or a comparison. An empty entry means the operator
// does not apply to such operands. "in", "is" and "as" are checked on their own.
struct OperatorMapping {
    ast::BinaryOp op;
    std::optional<tt::BinOp> integer;
    std::optional<tt::BinOp> real;
    std::optional<tt::BinOp> set;
    // A non-empty compare entry is what makes binaryExpr send an operator to comparison instead of
    // arithmetic.
    std::optional<tt::CmpOp> compare;
};

using ast::BinaryOp;
using tt::BinOp;
using tt::CmpOp;
constexpr std::nullopt_t kNone = std::nullopt;

constexpr OperatorMapping kOperatorMappings[] = {
    {BinaryOp::Add, BinOp::Add, BinOp::Add, BinOp::SetUnion, kNone},
    {BinaryOp::Sub, BinOp::Sub, BinOp::Sub, BinOp::SetDiff, kNone},
    {BinaryOp::Mul, BinOp::Mul, BinOp::Mul, BinOp::SetInter, kNone},
    {BinaryOp::Divide, kNone, BinOp::FDiv, kNone, kNone},
    {BinaryOp::Div, BinOp::IDiv, kNone, kNone, kNone},
    {BinaryOp::Mod, BinOp::Mod, kNone, kNone, kNone},
    {BinaryOp::And, BinOp::And, kNone, kNone, kNone},
    {BinaryOp::Or, BinOp::Or, kNone, kNone, kNone},
    {BinaryOp::Xor, BinOp::Xor, kNone, kNone, kNone},
    {BinaryOp::Shl, BinOp::Shl, kNone, kNone, kNone},
    {BinaryOp::Shr, BinOp::Shr, kNone, kNone, kNone},
    {BinaryOp::Eq, kNone, kNone, kNone, CmpOp::Eq},
    {BinaryOp::NotEq, kNone, kNone, kNone, CmpOp::Ne},
    {BinaryOp::Less, kNone, kNone, kNone, CmpOp::Lt},
    {BinaryOp::LessEq, kNone, kNone, kNone, CmpOp::Le},
    {BinaryOp::Greater, kNone, kNone, kNone, CmpOp::Gt},
    {BinaryOp::GreaterEq, kNone, kNone, kNone, CmpOp::Ge},
    {BinaryOp::In, kNone, kNone, kNone, kNone},
    {BinaryOp::Is, kNone, kNone, kNone, kNone},
    {BinaryOp::As, kNone, kNone, kNone, kNone},
};

// Linear search of the table. An operator that is not listed gets the last entry, whose fields are
// all empty, so arithmetic reports it as not applicable.
const OperatorMapping& mappingOf(BinaryOp op)
{
    for (const OperatorMapping& m : kOperatorMappings) {
        if (m.op == op)
            return m;
    }
    return kOperatorMappings[std::size(kOperatorMappings) - 1];
}

}  // namespace

// Checks the operand first and passes an error node straight back. Negation and "not" of a
// constant operand fold to a constant. Other operands get a Unary node whose type follows the
// operand's width.
tt::Expr* Checker::unaryExpr(const ast::UnaryExpr& e)
{
    // Rejected before the operand is checked, so that no error is reported for the operand itself.
    if (e.op == ast::UnaryOp::AddressOf) {
        error(e.pos, "Pointers are not supported in scripts");
        return errorNode(e.pos);
    }
    tt::Expr* a = expr(e.operand);
    if (isError(a))
        return a;
    const Type* t = a->type;
    switch (e.op) {
    case ast::UnaryOp::Plus:
        if (isNumeric(t))
            return a;
        break;
    case ast::UnaryOp::Neg:
        if (isInteger(t)) {
            // Int64 and Cardinal operands negate in 64 bits, so Cardinal 4000000000 becomes
            // -4000000000 and does not wrap. Every other integer negates as Integer.
            const Type* rt = t->ord == OrdKind::S64 || t->ord == OrdKind::U32 ? bt_.int64Type : bt_.integerType;
            if (a->op == Op::ConstInt) {
                // Negation goes through uint64_t so that the minimum Int64 wraps to itself instead
                // of overflowing. The folded type is the smallest that fits: -(2147483648) is
                // -2147483648, which is an Integer.
                int64_t v = static_cast<int64_t>(0ULL - static_cast<uint64_t>(a->i));
                return constInt(v, fitsInt32(v) ? bt_.integerType : bt_.int64Type, e.pos);
            }
            // A Cardinal is widened to Int64 before the Neg node, to match the Int64 result type
            // chosen above.
            if (t->ord == OrdKind::U32) {
                tt::Expr* c = node(Op::Convert, bt_.int64Type, a->pos);
                c->sub = static_cast<uint8_t>(tt::Conv::OrdToOrd);
                c->a = a;
                a = c;
            }
            tt::Expr* n = node(Op::Unary, rt, e.pos);
            n->sub = static_cast<uint8_t>(tt::UnOp::Neg);
            n->cls = clsOf(rt);
            n->a = a;
            return n;
        }
        if (isFloat(t)) {
            if (a->op == Op::ConstFloat)
                return constFloat(-a->f, e.pos);
            // Every floating-point negation produces Extended with class F64, whatever the
            // operand's float type.
            tt::Expr* n = node(Op::Unary, bt_.extendedType, e.pos);
            n->sub = static_cast<uint8_t>(tt::UnOp::Neg);
            n->cls = tt::Cls::F64;
            n->a = a;
            return n;
        }
        break;
    case ast::UnaryOp::Not:
        if (isBoolean(t)) {
            // Boolean constants are 0 or 1, so any nonzero value folds to False.
            if (a->op == Op::ConstInt)
                return constInt(a->i ? 0 : 1, bt_.booleanType, e.pos);
            tt::Expr* n = node(Op::Unary, bt_.booleanType, e.pos);
            n->sub = static_cast<uint8_t>(tt::UnOp::BoolNot);
            n->cls = tt::Cls::Bool;
            n->a = a;
            return n;
        }
        if (isInteger(t)) {
            // "not" keeps the operand's width: not Byte(0) is 255, not Integer(0) is -1.
            if (a->op == Op::ConstInt) {
                // The constant is complemented in all 64 bits and typed as Integer or Int64 by its
                // value.
                int64_t v = ~a->i;
                return constInt(v, fitsInt32(v) ? bt_.integerType : bt_.int64Type, e.pos);
            }
            // Int64 keeps Int64. Other integer types keep the operand's own type until the
            // truncation below.
            tt::Expr* n = node(Op::Unary, t->ord == OrdKind::S64 ? bt_.int64Type : t, e.pos);
            n->sub = static_cast<uint8_t>(tt::UnOp::Not);
            n->cls = clsOf(t);
            n->a = a;
            // Byte, Word and other types narrower than 32 bits take this path. The complement is
            // computed as an I32 Integer and then truncated to the operand type, so not of a Byte
            // 0 gives -1 in I32 and 255 after truncation.
            if (t->ord != OrdKind::S64 && t->ord != OrdKind::S32 && t->ord != OrdKind::U32) {
                // Narrow types: the result is truncated back to the operand's width.
                tt::Expr* c = node(Op::Convert, t, e.pos);
                c->sub = static_cast<uint8_t>(tt::Conv::Truncate);
                c->cls = tt::Cls::I32;
                n->type = bt_.integerType;
                n->cls = tt::Cls::I32;
                c->a = n;
                return c;
            }
            return n;
        }
        break;
    case ast::UnaryOp::AddressOf:
        break;
    }
    error(e.pos, "Operator not applicable to this operand type");
    return errorNode(e.pos);
}

// Chooses the run-time result type of an integer operator from both operand types. The expressions
// are read only when one side is a Cardinal, to check whether the other side is a non-negative
// constant.
const Type* Checker::integerResult(const Type* a, const Type* b, const tt::Expr* ea, const tt::Expr* eb) const
{
    if (a->ord == OrdKind::S64 || b->ord == OrdKind::S64)
        return bt_.int64Type;
    auto isUnsigned
        = [](const Type* t) { return t->ord == OrdKind::U8 || t->ord == OrdKind::U16 || t->ord == OrdKind::U32; };
    // A Cardinal mixed with another unsigned type, or with a constant from 0 to 4294967295, stays
    // Cardinal. For example Cardinal + 5 is a Cardinal, while Cardinal + an Integer variable
    // widens to Int64 so that both ranges fit.
    bool aBig = a->ord == OrdKind::U32, bBig = b->ord == OrdKind::U32;
    if (aBig || bBig) {
        const Type* other = aBig ? b : a;
        const tt::Expr* otherExpr = aBig ? eb : ea;
        if (isUnsigned(other) || (otherExpr->op == Op::ConstInt && otherExpr->i >= 0 && otherExpr->i <= 4294967295LL))
            return bt_.cardinalType;
        return bt_.int64Type;
    }
    return bt_.integerType;
}

// Evaluates both operands and picks the handler. "is", "as" and "in" need special operand rules
// and are handled here. Everything else goes to comparison or arithmetic.
tt::Expr* Checker::binaryExpr(const ast::BinaryExpr& e)
{
    using ast::BinaryOp;
    if (e.op == BinaryOp::Is || e.op == BinaryOp::As) {
        tt::Expr* l = expr(e.left);
        if (isError(l))
            return l;
        const Type* target = nullptr;
        // The right side of "is" or "as" must be a name that resolves to a class type symbol. An
        // empty name, or any other kind of expression, falls through to "Class type required".
        if (e.right->kind == ast::ExprKind::Name) {
            auto* n = static_cast<const ast::NameExpr*>(e.right);
            // An empty name is never looked up. Only a name that is not empty and not found is
            // reported as an unknown identifier.
            Symbol* sym = n->name.empty() ? nullptr : lookup(n->name);
            if (sym != nullptr && sym->kind == SymKind::Type && sym->type->kind == TypeKind::Class)
                target = sym->type;
            else if (sym == nullptr && !n->name.empty()) {
                error(e.right->pos, "Unknown identifier " + quoted(n->name));
                return errorNode(e.pos);
            }
        }
        if (target == nullptr) {
            error(e.right->pos, "Class type required");
            return errorNode(e.pos);
        }
        // A nil left side is accepted as well as class instances.
        if (l->type->kind != TypeKind::Class && l->type->kind != TypeKind::Nil) {
            error(e.opPos, "Operator not applicable to this operand type");
            return errorNode(e.pos);
        }
        // "is" yields a Boolean and "as" yields the target class type. Both store the target's
        // class in cls2 for the run-time check.
        tt::Expr* n = node(e.op == BinaryOp::Is ? Op::ClassIs : Op::ClassCast,
                           e.op == BinaryOp::Is ? bt_.booleanType : target, e.pos);
        n->a = l;
        n->cls2 = target->cls;
        return n;
    }
    if (e.op == BinaryOp::In) {
        tt::Expr* l = expr(e.left);
        if (isError(l))
            return l;
        if (!isOrdinal(l->type)) {
            error(e.left->pos, "Ordinal type required");
            return errorNode(e.pos);
        }
        // The right side is checked against a set of the left's type, so a constructor such as [1,
        // 3] takes its element type from the left operand.
        const Type* expectedSet = setOf(l->type, {});
        tt::Expr* r = expr(e.right, expectedSet);
        if (isError(r))
            return r;
        if (r->type->kind != TypeKind::Set) {
            error(e.opPos, "Operator not applicable to this operand type");
            return errorNode(e.pos);
        }
        // A null element type is the empty set's type, which any ordinal may be tested against.
        if (r->type->elem != nullptr && !sameOrdinalFamily(l->type, r->type->elem)) {
            incompatible(e.opPos, l->type, r->type->elem);
            return errorNode(e.pos);
        }
        if (l->op == Op::ConstInt && r->op == Op::ConstSet) {
            // The value selects word v >> 6 and bit v & 63, so 70 tests bit 6 of word 1. Values
            // outside 0 to 255 fold to False instead of indexing past the four words.
            bool in = l->i >= 0 && l->i < 256 && ((r->set[l->i >> 6] >> (l->i & 63)) & 1);
            return constInt(in ? 1 : 0, bt_.booleanType, e.pos);
        }
        tt::Expr* n = node(Op::Binary, bt_.booleanType, e.pos);
        n->sub = static_cast<uint8_t>(tt::BinOp::In);
        n->cls = tt::Cls::Set;
        n->a = l;
        n->b = r;
        return n;
    }
    // Set operands: a constructor on one side takes its element type from the other side.
    tt::Expr* l = nullptr;
    tt::Expr* r = nullptr;
    // When only the left side is a set constructor, the right side is checked first so that its
    // set type can guide the constructor. Otherwise the left side is checked first and guides the
    // right. Both sides are checked before either result is tested for an error.
    if (e.left->kind == ast::ExprKind::Set && e.right->kind != ast::ExprKind::Set) {
        r = expr(e.right);
        l = expr(e.left, r->type->kind == TypeKind::Set ? r->type : nullptr);
    } else {
        l = expr(e.left);
        r = expr(e.right, l->type->kind == TypeKind::Set ? l->type : nullptr);
    }
    // Errors in either operand have already been reported, so only a bare error node is returned
    // here.
    if (isError(l) || isError(r))
        return errorNode(e.pos);
    if (mappingOf(e.op).compare)
        return comparison(e.op, l, r, e.pos, e.opPos);
    return arithmetic(e.op, l, r, e.pos, e.opPos);
}

namespace {

// Wraps a 64-bit value to the width of the class. For example, 0x80000000 becomes -2147483648 for
// I32, and -1 becomes 4294967295 for U32. Other classes keep the value unchanged.
int64_t wrapInt(int64_t v, tt::Cls cls)
{
    switch (cls) {
    case tt::Cls::I32:
        return static_cast<int32_t>(v);
    case tt::Cls::U32:
        return static_cast<uint32_t>(v);
    default:
        return v;
    }
}

}  // namespace

// Groups the operands in order: strings and chars, then sets, then Booleans, then reals, then
// integers. The first group that either operand belongs to decides, so a mixed pair such as
// Boolean + Integer is rejected in the Boolean group.
tt::Expr* Checker::arithmetic(ast::BinaryOp op, tt::Expr* l, tt::Expr* r, SourcePos pos, SourcePos opPos)
{
    const OperatorMapping& mapping = mappingOf(op);
    const Type* lt = l->type;
    const Type* rt = r->type;
    // Run-time errors of an operator (division by zero) point at the operator itself.
    auto bin = [&](tt::BinOp bop, const Type* type, tt::Cls cls, tt::Expr* a, tt::Expr* b) {
        // The node is placed at opPos and not at pos, so run-time faults such as division by zero
        // are reported at the operator.
        tt::Expr* n = node(Op::Binary, type, opPos);
        n->sub = static_cast<uint8_t>(bop);
        n->cls = cls;
        n->a = a;
        n->b = b;
        return n;
    };
    auto notApplicable = [&]() {
        error(opPos, "Operator not applicable to this operand type");
        return errorNode(pos);
    };

    // Strings and characters: "+" concatenates.
    if (op == BinaryOp::Add && (isString(lt) || isString(rt) || (isChar(lt) && isChar(rt)))) {
        // Either side may be a String or a Char. Any other type on one side, such as 'a' + 1, is
        // not applicable.
        if (!(isString(lt) || isChar(lt)) || !(isString(rt) || isChar(rt)))
            return notApplicable();
        l = coerce(l, bt_.stringType, l->pos);
        r = coerce(r, bt_.stringType, r->pos);
        if (l->op == Op::ConstStr && r->op == Op::ConstStr)
            return constStr(arena_.copy(std::string(l->s) + std::string(r->s)), pos);
        return bin(tt::BinOp::Concat, bt_.stringType, tt::Cls::Str, l, r);
    }

    // Sets.
    if (lt->kind == TypeKind::Set || rt->kind == TypeKind::Set) {
        if (lt->kind != TypeKind::Set || rt->kind != TypeKind::Set)
            return notApplicable();
        // The result takes the type of the side whose element type is known, so [] + s has the
        // type of s.
        const Type* st = lt->elem != nullptr ? lt : rt;
        if (lt->elem != nullptr && rt->elem != nullptr && !sameOrdinalFamily(lt->elem, rt->elem)) {
            incompatible(opPos, lt, rt);
            return errorNode(pos);
        }
        if (!mapping.set)
            return notApplicable();
        tt::BinOp bop = *mapping.set;
        // Folding works word by word: union is OR, difference is AND NOT, and intersection is AND.
        // The result gets a new 32-byte buffer in the arena.
        if (l->op == Op::ConstSet && r->op == Op::ConstSet) {
            auto* bits = static_cast<uint64_t*>(arena_.allocate(32, 8));
            for (int w = 0; w < 4; ++w) {
                bits[w] = bop == tt::BinOp::SetUnion ? (l->set[w] | r->set[w])
                    : bop == tt::BinOp::SetDiff      ? (l->set[w] & ~r->set[w])
                                                     : (l->set[w] & r->set[w]);
            }
            tt::Expr* c = node(Op::ConstSet, st, pos);
            c->set = bits;
            return c;
        }
        return bin(bop, st, tt::Cls::Set, l, r);
    }

    // Booleans.
    if (isBoolean(lt) || isBoolean(rt)) {
        if (!isBoolean(lt) || !isBoolean(rt))
            return notApplicable();
        switch (op) {
        case BinaryOp::And:
        // "and" and "or" on Booleans become AndThen and OrElse nodes, not Binary nodes. Other
        // Boolean operators, such as Boolean + Boolean, are not applicable.
        case BinaryOp::Or: {
            bool isAnd = op == BinaryOp::And;
            if (l->op == Op::ConstInt && r->op == Op::ConstInt)
                return constInt(isAnd ? (l->i && r->i) : (l->i || r->i), bt_.booleanType, pos);
            tt::Expr* n = node(isAnd ? Op::AndThen : Op::OrElse, bt_.booleanType, pos);
            n->a = l;
            n->b = r;
            return n;
        }
        case BinaryOp::Xor:
            if (l->op == Op::ConstInt && r->op == Op::ConstInt)
                return constInt(l->i != r->i, bt_.booleanType, pos);
            return bin(tt::BinOp::Xor, bt_.booleanType, tt::Cls::Bool, l, r);
        default:
            return notApplicable();
        }
    }

    // Enumerations, chars and classes stop here, because only numeric operands can reach the real
    // and integer rules.
    if (!isNumeric(lt) || !isNumeric(rt))
        return notApplicable();

    // "/" always computes in Extended, so 7 / 2 gives 3.5 even with two integer operands. "div",
    // "mod" and the shifts have no real mapping and are rejected when either side is a float.
    bool real = isFloat(lt) || isFloat(rt) || op == BinaryOp::Divide;
    if (real) {
        if (!mapping.real)
            return notApplicable();
        tt::BinOp bop = *mapping.real;
        l = coerce(l, bt_.extendedType, l->pos);
        r = coerce(r, bt_.extendedType, r->pos);
        // Folding needs both sides to be float constants after coercion. Only "/" by zero is
        // reported. The last branch of the expression below is FDiv, because the only real
        // mappings are Add, Sub, Mul and FDiv.
        if (l->op == Op::ConstFloat && r->op == Op::ConstFloat) {
            double x = l->f, y = r->f;
            if (bop == tt::BinOp::FDiv && y == 0) {
                error(opPos, "Division by zero");
                return errorNode(pos);
            }
            double v = bop == tt::BinOp::Add ? x + y
                : bop == tt::BinOp::Sub      ? x - y
                : bop == tt::BinOp::Mul      ? x * y
                                             : x / y;
            return constFloat(v, pos);
        }
        return bin(bop, bt_.extendedType, tt::Cls::F64, l, r);
    }

    // Integers.
    if (!mapping.integer)
        return notApplicable();
    // The result type of a shift depends only on the left operand: Int64 stays Int64, Cardinal
    // stays Cardinal, and anything else becomes Integer. Other operators combine both sides
    // through integerResult.
    tt::BinOp bop = *mapping.integer;
    const Type* result;
    if (bop == tt::BinOp::Shl || bop == tt::BinOp::Shr)
        result = lt->ord == OrdKind::S64 ? bt_.int64Type : lt->ord == OrdKind::U32 ? bt_.cardinalType : bt_.integerType;
    else
        result = integerResult(lt, rt, l, r);
    tt::Cls cls = clsOf(result);
    // Add, Sub and Mul compute in uint64_t so that the wrap is defined. The overflow check below
    // then recomputes them with checks, so the wrapped value is never returned.
    if (l->op == Op::ConstInt && r->op == Op::ConstInt) {
        // Constant expressions are evaluated in 64 bits and take the smallest fitting type.
        uint64_t x = static_cast<uint64_t>(l->i), y = static_cast<uint64_t>(r->i);
        int64_t v = 0;
        switch (bop) {
        case tt::BinOp::Add:
            v = static_cast<int64_t>(x + y);
            break;
        case tt::BinOp::Sub:
            v = static_cast<int64_t>(x - y);
            break;
        case tt::BinOp::Mul:
            v = static_cast<int64_t>(x * y);
            break;
        // A zero divisor is an error. The minimum Int64 divided by -1 would trap in C++, so it is
        // defined here: "div" gives the minimum Int64 back and "mod" gives 0.
        case tt::BinOp::IDiv:
        case tt::BinOp::Mod:
            if (r->i == 0) {
                error(opPos, "Division by zero");
                return errorNode(pos);
            }
            if (l->i == std::numeric_limits<int64_t>::min() && r->i == -1)
                v = bop == tt::BinOp::IDiv ? l->i : 0;
            else
                v = bop == tt::BinOp::IDiv ? l->i / r->i : l->i % r->i;
            break;
        case tt::BinOp::And:
            v = l->i & r->i;
            break;
        case tt::BinOp::Or:
            v = l->i | r->i;
            break;
        case tt::BinOp::Xor:
            v = l->i ^ r->i;
            break;
        case tt::BinOp::Shl:
            // A constant shift to the left is computed in 64 bits, like other constant expressions.
            v = static_cast<int64_t>(x << (static_cast<unsigned>(r->i) & 63u));
            // The count is masked to 0 to 63, and the type comes from the value, not from result.
            // For example, 1 shl 40 is 1099511627776, an Int64, even when both operands are
            // Integer.
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
                return constInt(v, bt_.integerType, pos);
            return constInt(v, bt_.int64Type, pos);
        case tt::BinOp::Shr: {
            // The shift width follows the result class. A 32-bit shift uses only the low 32 bits,
            // zero-extended, with the count masked to 0 to 31. For example, Integer -8 shr 1
            // shifts 0xFFFFFFF8 to 0x7FFFFFFC, which is 2147483644.
            int bits = cls == tt::Cls::I64 ? 64 : 32;
            unsigned count = static_cast<unsigned>(r->i) & static_cast<unsigned>(bits - 1);
            uint64_t value = bits == 64 ? x : static_cast<uint32_t>(x);
            v = wrapInt(static_cast<int64_t>(value >> count), cls);
            break;
        }
        default:
            break;
        }
        // Shifts return here with the shift's own result type, before the overflow check.
        if (bop == tt::BinOp::Shl || bop == tt::BinOp::Shr)
            return constInt(v, result, pos);
        // Only Add, Sub and Mul can overflow 64 bits. For example, 4611686018427387904 * 4 is an
        // error and is not wrapped. And, Or, Xor, div and mod keep the v computed above.
        bool overflow = false;
        switch (bop) {
        case tt::BinOp::Add:
            overflow = __builtin_add_overflow(l->i, r->i, &v);
            break;
        case tt::BinOp::Sub:
            overflow = __builtin_sub_overflow(l->i, r->i, &v);
            break;
        case tt::BinOp::Mul:
            overflow = __builtin_mul_overflow(l->i, r->i, &v);
            break;
        default:
            break;
        }
        if (overflow) {
            error(opPos, "Overflow in constant expression");
            return errorNode(pos);
        }
        // A folded constant is always Integer or Int64 and never Cardinal. For example, 3000000000
        // + 0 folds to an Int64.
        return constInt(v, fitsInt32(v) ? bt_.integerType : bt_.int64Type, pos);
    }
    return bin(bop, result, cls, l, r);
}

// Chooses one comparison class (Str, F64, I64, Set or Obj) from the operand types, coercing
// strings and reals to one common type. It folds constant operands to a Boolean, and otherwise
// builds a Compare node at the operator.
tt::Expr* Checker::comparison(ast::BinaryOp op, tt::Expr* l, tt::Expr* r, SourcePos pos, SourcePos opPos)
{
    // binaryExpr calls this only when the mapping has a compare entry, so the Ge default is never
    // taken from there.
    tt::CmpOp cop = mappingOf(op).compare.value_or(tt::CmpOp::Ge);
    const Type* lt = l->type;
    const Type* rt = r->type;
    tt::Cls cls;
    // Strings compare with strings or chars. Two chars are left to the later branches.
    if ((isString(lt) || isChar(lt)) && (isString(rt) || isChar(rt)) && !(isChar(lt) && isChar(rt))) {
        l = coerce(l, bt_.stringType, l->pos);
        r = coerce(r, bt_.stringType, r->pos);
        cls = tt::Cls::Str;
    } else if (isNumeric(lt) && isNumeric(rt)) {
        if (isFloat(lt) || isFloat(rt)) {
            l = coerce(l, bt_.extendedType, l->pos);
            r = coerce(r, bt_.extendedType, r->pos);
            cls = tt::Cls::F64;
        } else {
            // All integers compare in 64 bits, so Cardinal and Integer operands can be mixed
            // without a widening node.
            cls = tt::Cls::I64;
        }
    } else if (isOrdinal(lt) && isOrdinal(rt)) {
        if (!sameOrdinalFamily(lt, rt)) {
            incompatible(opPos, lt, rt);
            return errorNode(pos);
        }
        cls = tt::Cls::I64;
    } else if (lt->kind == TypeKind::Set && rt->kind == TypeKind::Set) {
        if (lt->elem != nullptr && rt->elem != nullptr && !sameOrdinalFamily(lt->elem, rt->elem)) {
            incompatible(opPos, lt, rt);
            return errorNode(pos);
        }
        // Sets allow =, <>, <= and >= only. Strict < and > are rejected.
        if (cop == tt::CmpOp::Lt || cop == tt::CmpOp::Gt) {
            error(opPos, "Operator not applicable to this operand type");
            return errorNode(pos);
        }
        cls = tt::Cls::Set;
    } else if ((isClass(lt) || lt->kind == TypeKind::Nil || lt->kind == TypeKind::DynArray)
               && (isClass(rt) || rt->kind == TypeKind::Nil || rt->kind == TypeKind::DynArray)) {
        // Comparison is allowed when either side is nil, when the two classes are related by
        // inheritance either way, or when both sides have the very same dynamic array type.
        bool ok = (lt->kind == TypeKind::Nil || rt->kind == TypeKind::Nil)
            || (isClass(lt) && isClass(rt)
                && (classDescendsFrom(lt->cls, rt->cls) || classDescendsFrom(rt->cls, lt->cls)))
            || (lt->kind == TypeKind::DynArray && lt == rt);
        if (!ok) {
            incompatible(opPos, lt, rt);
            return errorNode(pos);
        }
        // Object and array comparisons test identity only, so ordering operators are rejected.
        if (cop != tt::CmpOp::Eq && cop != tt::CmpOp::Ne) {
            error(opPos, "Operator not applicable to this operand type");
            return errorNode(pos);
        }
        cls = tt::Cls::Obj;
    } else {
        // A left side that could be compared with something else reports the type mismatch. Any
        // other left side reports that the operator does not apply.
        if (isOrdinal(lt) || isFloat(lt) || isString(lt) || lt->kind == TypeKind::Set)
            incompatible(opPos, lt, rt);
        else
            error(opPos, "Operator not applicable to this operand type");
        return errorNode(pos);
    }
    // Fold constants.
    auto result = [&](int c) {
        bool v = false;
        switch (cop) {
        case tt::CmpOp::Eq:
            v = c == 0;
            break;
        case tt::CmpOp::Ne:
            v = c != 0;
            break;
        case tt::CmpOp::Lt:
            v = c < 0;
            break;
        case tt::CmpOp::Le:
            v = c <= 0;
            break;
        case tt::CmpOp::Gt:
            v = c > 0;
            break;
        case tt::CmpOp::Ge:
            v = c >= 0;
            break;
        }
        return constInt(v ? 1 : 0, bt_.booleanType, pos);
    };
    // Each fold reduces the operands to -1, 0 or 1 and then applies the operator through result.
    if (cls == tt::Cls::I64 && l->op == Op::ConstInt && r->op == Op::ConstInt)
        return result(l->i < r->i ? -1 : l->i > r->i ? 1 : 0);
    // A NaN on either side is not folded, because the three-way value would treat it as equal.
    if (cls == tt::Cls::F64 && l->op == Op::ConstFloat && r->op == Op::ConstFloat && !std::isnan(l->f)
        && !std::isnan(r->f))
        return result(l->f < r->f ? -1 : l->f > r->f ? 1 : 0);
    // Constant strings fold with a byte-wise lexicographic compare of their contents.
    if (cls == tt::Cls::Str && l->op == Op::ConstStr && r->op == Op::ConstStr) {
        int c = l->s.compare(r->s);
        return result(c < 0 ? -1 : c > 0 ? 1 : 0);
    }
    tt::Expr* n = node(Op::Compare, bt_.booleanType, opPos);
    n->sub = static_cast<uint8_t>(cop);
    n->cls = cls;
    n->a = l;
    n->b = r;
    return n;
}

// Builds a set from its elements. With no expected set type, the first element decides the element
// type. Every bound must belong to the same ordinal family, and constant bounds must lie within 0
// to 255. An all-constant set folds to a ConstSet.
tt::Expr* Checker::setExpr(const ast::SetExpr& e, const Type* expected)
{
    // An expected set type gives the element type up front, which lets [] and integer elements
    // take the context's type.
    const Type* elemType = expected != nullptr && expected->kind == TypeKind::Set ? expected->elem : nullptr;
    std::vector<tt::Expr*> parts;
    uint64_t bits[4] = {0, 0, 0, 0};
    bool allConst = true;
    for (const ast::SetElement& el : e.elements) {
        tt::Expr* lo = ordinalValue(el.low);
        tt::Expr* hi = el.high != nullptr ? ordinalValue(el.high) : nullptr;
        if (isError(lo) || (hi != nullptr && isError(hi)))
            return errorNode(e.pos);
        // Integer elements default to Byte because sets hold only 0 to 255.
        if (elemType == nullptr) {
            // The first element decides: integers make a set of Byte.
            elemType = isInteger(lo->type) ? bt_.byteType : lo->type;
        }
        for (tt::Expr* part : {lo, hi}) {
            if (part == nullptr)
                continue;
            if (!sameOrdinalFamily(part->type, elemType)) {
                incompatible(part->pos, elemType, part->type);
                return errorNode(e.pos);
            }
            if (part->op == Op::ConstInt && (part->i < 0 || part->i > 255)) {
                error(part->pos, "Set elements must be between 0 and 255");
                return errorNode(e.pos);
            }
        }
        // A constant range sets each bit from lo to hi. A reversed range such as 5..3 adds
        // nothing.
        if (lo->op == Op::ConstInt && (hi == nullptr || hi->op == Op::ConstInt)) {
            int64_t from = lo->i, to = hi != nullptr ? hi->i : lo->i;
            for (int64_t v = from; v <= to; ++v)
                bits[v >> 6] |= uint64_t(1) << (v & 63);
        } else {
            allConst = false;
        }
        // Both bounds are pushed for each element, with a null high for a single value. A SetCons
        // node therefore reads args as low and high pairs, and its constant parts are evaluated
        // again at run time because bits is discarded.
        parts.push_back(lo);
        parts.push_back(hi);
    }
    const Type* setType = nullptr;
    // With no elements and no expected type, the set has the shared empty set type. Otherwise a
    // subrange of a non-integer ordinal widens to its base type, so ['a'..'z'] gives a set of the
    // char type.
    if (elemType == nullptr)
        setType = &emptySetType_;
    else if (expected != nullptr && expected->kind == TypeKind::Set)
        setType = expected;
    else
        setType = setOf(elemType->base != nullptr && !isInteger(elemType) ? ordinalBase(elemType) : elemType, {});
    if (allConst) {
        auto* stored = static_cast<uint64_t*>(arena_.allocate(32, 8));
        std::memcpy(stored, bits, 32);
        tt::Expr* c = node(Op::ConstSet, setType, e.pos);
        c->set = stored;
        return c;
    }
    tt::Expr* n = node(Op::SetCons, setType, e.pos);
    n->args = arena_.copy(parts);
    return n;
}

// Checks each element of an array constructor against the target array kind and collects the
// elements in order.
tt::Expr* Checker::arrayConstructor(const ast::SetExpr& e, const Type* target)
{
    std::vector<tt::Expr*> items;
    for (const ast::SetElement& el : e.elements) {
        // Only single values are allowed. A range is an error, and the error is reported at its
        // upper bound.
        if (el.high != nullptr) {
            error(el.high->pos, "Ranges are not allowed in an array constructor");
            return errorNode(e.pos);
        }
        tt::Expr* v = nullptr;
        // An array of const keeps each element's own type, limited to ordinals, floats, strings,
        // classes and nil.
        if (target->kind == TypeKind::ConstArray) {
            v = expr(el.low);
            if (isError(v))
                return v;
            const Type* t = v->type;
            bool ok = isOrdinal(t) || isFloat(t) || isString(t) || isClass(t) || t->kind == TypeKind::Nil;
            if (!ok) {
                error(el.low->pos, "Values of type " + quoted(t->name) + " cannot be passed in an array of const");
                return errorNode(e.pos);
            }
        } else {
            // Other arrays check each element against the element type and coerce it to that type.
            v = coerce(expr(el.low, target->elem), target->elem, el.low->pos);
            if (isError(v))
                return v;
        }
        items.push_back(v);
    }
    // An open array argument is built as a dynamic array and passed by address and count.
    const Type* type = target->kind == TypeKind::OpenArray ? dynArrayOf(target->elem) : target;
    // Every other target kind keeps the target type itself.
    tt::Expr* n = node(Op::ArrayCons, type, e.pos);
    n->args = arena_.copy(items);
    return n;
}

}  // namespace shutterhand::pascal

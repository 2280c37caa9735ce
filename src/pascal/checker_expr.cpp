/*
 * Turns parsed expressions into typed tree nodes in the arena. It resolves names through lookup
 * and fits values to target types with coerce. Literals and constant names fold into ConstInt,
 * ConstFloat, ConstStr, ConstSet or ConstNil nodes carrying their value, which the declaration
 * code tests to decide whether something is a constant expression. Failures are reported once and
 * returned as errorNode, so callers only test isError and stop. Member and index forms are
 * dispatched to record fields, class constructors, methods and properties, or array and string
 * indexing. requireWritable also records written open arrays for routineBody.
 */
#include "pascal/checker_impl.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace shutterhand::pascal {

using tt::Op;

// ---------------- node helpers ----------------

tt::Expr* Checker::node(Op op, const Type* type, SourcePos pos)
{
    tt::Expr* e = arena_.make<tt::Expr>();
    e->op = op;
    e->type = type;
    e->pos = pos;
    return e;
}

// An error node has op ConstInt, so code that tests for constants must test isError first.
tt::Expr* Checker::errorNode(SourcePos pos) { return node(Op::ConstInt, &errorType_, pos); }

tt::Expr* Checker::constInt(int64_t value, const Type* type, SourcePos pos)
{
    tt::Expr* e = node(Op::ConstInt, type, pos);
    e->i = value;
    return e;
}

tt::Expr* Checker::constFloat(double value, SourcePos pos)
{
    // Float constants start as Extended; callers that know the wanted float type overwrite the
    // type.
    tt::Expr* e = node(Op::ConstFloat, bt_.extendedType, pos);
    e->f = value;
    return e;
}

tt::Expr* Checker::constStr(std::string_view value, SourcePos pos)
{
    tt::Expr* e = node(Op::ConstStr, bt_.stringType, pos);
    e->s = value;
    return e;
}

tt::Stmt* Checker::snode(tt::SOp op, SourcePos pos)
{
    tt::Stmt* s = arena_.make<tt::Stmt>();
    s->op = op;
    s->pos = pos;
    return s;
}

// The value class that Convert nodes record for their source. Ordinal kinds not listed fall back
// to I32, and every non-scalar type to Obj.
tt::Cls Checker::clsOf(const Type* t) const
{
    switch (t->kind) {
    case TypeKind::Ordinal:
        switch (t->ord) {
        case OrdKind::S64:
            return tt::Cls::I64;
        case OrdKind::U32:
            return tt::Cls::U32;
        case OrdKind::Bool:
            return tt::Cls::Bool;
        case OrdKind::Char:
            return tt::Cls::Char;
        case OrdKind::Enum:
            return tt::Cls::Enum;
        default:
            return tt::Cls::I32;
        }
    case TypeKind::Float:
        return tt::Cls::F64;
    case TypeKind::String:
        return tt::Cls::Str;
    case TypeKind::Set:
        return tt::Cls::Set;
    default:
        return tt::Cls::Obj;
    }
}

bool Checker::isLvalue(const tt::Expr* e) const
{
    switch (e->op) {
    case Op::Var:
        // A name counts as a variable only if its symbol is a Var, not a constant or routine.
        return e->sym->kind == SymKind::Var;
    case Op::WithBase:
        // A with base can be assigned through only when the with scope holds the record's address.
        return e->byRef;
    case Op::Field:
    case Op::Index:
        // A field or static element is assignable exactly when the path's base is.
        return isLvalue(e->a);
    case Op::DynIndex:
    case Op::OpenIndex:
        // Dynamic and open array elements count as assignable whatever the base expression is.
        // String indexing is not listed, so s[i] is not assignable here.
        return true;
    default:
        return false;
    }
}

bool Checker::requireVariable(const tt::Expr* e, SourcePos pos, bool assignment)
{
    if (isError(e))
        return false;
    if (!isLvalue(e)) {
        error(pos, assignment ? "Left side cannot be assigned to" : "Variable required");
        return false;
    }
    return true;
}

bool Checker::requireWritable(const tt::Expr* e, SourcePos pos, bool assignment)
{
    if (!requireVariable(e, pos, assignment))
        return false;
    // Walk to the root variable: a read-only root makes the whole path read-only.
    const tt::Expr* root = e;
    // The walk stops at the first node that is not a Field or Index, which may be a Var, a
    // WithBase or an OpenIndex.
    while (root->op == Op::Field || root->op == Op::Index)
        root = root->a;
    if (root->op == Op::Var) {
        const Symbol* sym = root->sym;
        // Only loops still running, listed in loopVars_, block assignment; a loop variable is free
        // again after its loop.
        if (sym->isLoopVar) {
            for (const Symbol* v : loopVars_) {
                if (v == sym) {
                    error(pos, "For loop control variable " + quoted(sym->name) + " cannot be assigned");
                    return false;
                }
            }
        }
        // A read-only variable itself can never be the target.
        if (sym->readOnly && root == e) {
            error(pos, "Left side cannot be assigned to");
            return false;
        }
        // A path under a read-only root is refused unless the root is a by-reference open array.
        if (sym->readOnly && (root->type->kind != TypeKind::OpenArray || !sym->byRef)) {
            error(pos, "Left side cannot be assigned to");
            return false;
        }
    }
    const tt::Expr* openArray = nullptr;
    // Finds the open array being written. For a[i] the target is an OpenIndex whose base is a; for
    // a[i].x the walk stops at the OpenIndex, and its base is taken.
    if (root->op == Op::OpenIndex || e->op == Op::OpenIndex)
        openArray = e->op == Op::OpenIndex ? e->a : root->a;
    else if (root->op == Op::Var && root->type->kind == TypeKind::OpenArray)
        openArray = root;
    if (openArray != nullptr && openArray->op == Op::Var) {
        if (openArray->sym->readOnly) {
            error(pos, "Left side cannot be assigned to");
            return false;
        }
        // Records the write, so routineBody gives a value open array its own copy.
        writtenOpenArrays_.push_back(openArray->sym);
    }
    return true;
}

tt::Expr* Checker::variableRef(Symbol* sym, SourcePos pos)
{
    sym->used = true;
    if (sym->kind == SymKind::Field) {
        // A record field named inside "with".
        const Type* recType = nullptr;
        for (Scope* s = scope_; s != nullptr; s = s->parent) {
            // The field's with scope is the nearest enclosing one holding the slot stored on the
            // symbol.
            if (s->withType != nullptr && s->withSlot == sym->withIndex) {
                recType = s->withType;
                break;
            }
        }
        tt::Expr* base = node(Op::WithBase, recType, pos);
        // The with slot goes in i, and the byRef flag decides whether isLvalue accepts the path.
        base->i = sym->withIndex;
        base->byRef = sym->byRef;
        return fieldOf(base, sym->field, pos);
    }
    tt::Expr* e = node(Op::Var, sym->type, pos);
    e->sym = sym;
    return e;
}

tt::Expr* Checker::fieldOf(tt::Expr* record, const Field* field, SourcePos pos)
{
    tt::Expr* e = node(Op::Field, field->type, pos);
    e->a = record;
    // The field's offset goes in i.
    e->i = field->offset;
    return e;
}

// ---------------- coercion ----------------

tt::Expr* Checker::coerce(tt::Expr* e, const Type* target, SourcePos pos)
{
    // An error input passes through as it is; a failed target gets a new error node, and neither
    // case adds a message.
    if (isError(e) || target == &errorType_)
        return isError(e) ? e : errorNode(pos);
    const Type* src = e->type;
    if (src == target)
        return e;
    switch (target->kind) {
    case TypeKind::Ordinal:
        if (!sameOrdinalFamily(target, src))
            break;
        // Ordinal constants are range-checked and retyped. For example, 300 into a subrange 0..255
        // is an error, and 200 becomes a constant of the target type. s is kept so that a
        // character constant still knows its text.
        if (e->op == Op::ConstInt) {
            if (e->i < target->low || e->i > target->high) {
                error(pos, "Constant expression violates subrange bounds");
                return errorNode(pos);
            }
            tt::Expr* c = constInt(e->i, target, e->pos);
            c->s = e->s;
            return c;
        }
        // If every value of the source's range fits the target, the node is used unchanged;
        // otherwise a Truncate conversion is added.
        if (src->low >= target->low && src->high <= target->high) {
            return e;  // every value of the source fits; the representation is the same
        } else {
            tt::Expr* c = node(Op::Convert, target, e->pos);
            c->sub = static_cast<uint8_t>(tt::Conv::Truncate);
            c->cls = clsOf(src);
            c->a = e;
            return c;
        }
    case TypeKind::Float:
        if (isInteger(src)) {
            // Integer constants fold to a float at once; for a single target they are rounded
            // through float, so 16777217 becomes 16777216.
            if (e->op == Op::ConstInt) {
                tt::Expr* c = constFloat(static_cast<double>(e->i), e->pos);
                c->type = target;
                if (target->single)
                    c->f = static_cast<float>(c->f);
                return c;
            }
            tt::Expr* c = node(Op::Convert, target, e->pos);
            c->sub = static_cast<uint8_t>(tt::Conv::IntToFloat);
            c->cls = clsOf(src);
            c->a = e;
            return c;
        }
        if (isFloat(src)) {
            if (e->op == Op::ConstFloat) {
                tt::Expr* c = constFloat(target->single ? static_cast<float>(e->f) : e->f, e->pos);
                c->type = target;
                return c;
            }
            // Only a narrowing from double to single needs a conversion node; a single widens to
            // double unchanged.
            if (target->single && !src->single) {
                tt::Expr* c = node(Op::Convert, target, e->pos);
                c->sub = static_cast<uint8_t>(tt::Conv::ToSingle);
                c->cls = tt::Cls::F64;
                c->a = e;
                return c;
            }
            return e;
        }
        break;
    case TypeKind::String:
        if (isString(src))
            return e;
        if (isChar(src)) {
            // A Char constant folds into a one-character string constant; a Char variable gets a
            // CharToStr conversion.
            if (e->op == Op::ConstInt) {
                char ch = static_cast<char>(e->i);
                return constStr(arena_.copy(std::string_view(&ch, 1)), e->pos);
            }
            tt::Expr* c = node(Op::Convert, target, e->pos);
            c->sub = static_cast<uint8_t>(tt::Conv::CharToStr);
            c->cls = tt::Cls::Char;
            c->a = e;
            return c;
        }
        break;
    case TypeKind::Set:
        // A source set with no element type, the empty set, fits any set type.
        if (src->kind == TypeKind::Set && (src->elem == nullptr || sameOrdinalFamily(src->elem, target->elem))) {
            if (e->op == Op::ConstSet) {
                // Constant elements outside the target's range are an error, as for ordinals.
                for (int bit = 0; bit < 256; ++bit) {
                    if ((e->set[bit >> 6] >> (bit & 63)) & 1) {
                        if (bit < target->elem->low || bit > target->elem->high) {
                            error(pos, "Constant expression violates subrange bounds");
                            return errorNode(pos);
                        }
                    }
                }
            }
            // A copy is retyped, so the original node keeps its own type.
            tt::Expr* c = arena_.make<tt::Expr>(*e);
            c->type = target;
            return c;
        }
        break;
    case TypeKind::Class:
        // nil becomes a nil constant of the class type; an object of a descendant class passes
        // unchanged.
        if (src->kind == TypeKind::Nil) {
            tt::Expr* c = node(Op::ConstNil, target, e->pos);
            return c;
        }
        if (isClass(src) && classDescendsFrom(src->cls, target->cls))
            return e;
        break;
    case TypeKind::DynArray:
        if (src->kind == TypeKind::Nil)
            return node(Op::ConstNil, target, e->pos);
        // Dynamic arrays are compatible when their element types are the same pointer, since
        // dynArrayOf makes a new type for each use.
        if (src->kind == TypeKind::DynArray && src->elem == target->elem)
            return e;
        break;
    default:
        break;
    }
    // The message names the target first, then the source.
    incompatible(pos, target, src);
    return errorNode(pos);
}

tt::Expr* Checker::condition(const ast::Expr* e)
{
    tt::Expr* c = expr(e);
    if (isError(c))
        return c;
    if (!isBoolean(c->type)) {
        error(e->pos, "Boolean expression expected, but " + quoted(c->type->name) + " found");
        return errorNode(e->pos);
    }
    return c;
}

tt::Expr* Checker::ordinalValue(const ast::Expr* e)
{
    tt::Expr* c = expr(e);
    if (isError(c))
        return c;
    if (!isOrdinal(c->type)) {
        error(e->pos, "Ordinal type required");
        return errorNode(e->pos);
    }
    return c;
}

// Succeeds only for a folded ordinal constant. The value goes to value, and the type goes to *type
// when a place is given.
bool Checker::constInt(const ast::Expr* e, int64_t& value, const Type** type)
{
    tt::Expr* c = expr(e);
    if (isError(c))
        return false;
    if (c->op != Op::ConstInt) {
        error(e->pos, "Constant expression expected");
        return false;
    }
    if (!isOrdinal(c->type)) {
        error(e->pos, "Ordinal type required");
        return false;
    }
    value = c->i;
    if (type != nullptr)
        *type = c->type;
    return true;
}

// ---------------- expressions ----------------

tt::Expr* Checker::expr(const ast::Expr* e, const Type* expected)
{
    switch (e->kind) {
    case ast::ExprKind::IntLit: {
        auto* lit = static_cast<const ast::IntLitExpr*>(e);
        // Literals above the Int64 maximum are refused. The rest get Integer when they fit 32
        // bits, otherwise Int64.
        if (lit->value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            error(e->pos, "Integer constant too large");
            return errorNode(e->pos);
        }
        int64_t v = static_cast<int64_t>(lit->value);
        return constInt(v, fitsInt32(v) ? bt_.integerType : bt_.int64Type, e->pos);
    }
    case ast::ExprKind::RealLit:
        return constFloat(static_cast<const ast::RealLitExpr*>(e)->value, e->pos);
    case ast::ExprKind::StrLit: {
        std::string_view v = static_cast<const ast::StrLitExpr*>(e)->value;
        // A one-character literal folds to a Char constant that keeps its text in s, so coerce can
        // still make it a string.
        if (v.size() == 1) {
            tt::Expr* c = constInt(static_cast<uint8_t>(v[0]), bt_.charType, e->pos);
            c->s = v;
            return c;
        }
        return constStr(v, e->pos);
    }
    case ast::ExprKind::Nil:
        return node(Op::ConstNil, bt_.nilType, e->pos);
    case ast::ExprKind::Paren: {
        // Parentheses pass the expected type through, so ([1, 2]) can still become an array
        // constructor.
        tt::Expr* inner = expr(static_cast<const ast::ParenExpr*>(e)->inner, expected);
        return inner;
    }
    case ast::ExprKind::Name:
        return nameExpr(*static_cast<const ast::NameExpr*>(e), false);
    case ast::ExprKind::Member:
        return memberExpr(*static_cast<const ast::MemberExpr*>(e), {}, false);
    case ast::ExprKind::Index:
        return indexExpr(*static_cast<const ast::IndexExpr*>(e));
    case ast::ExprKind::Call:
        return callExpr(*static_cast<const ast::CallExpr*>(e));
    case ast::ExprKind::Unary:
        return unaryExpr(*static_cast<const ast::UnaryExpr*>(e));
    case ast::ExprKind::Binary:
        return binaryExpr(*static_cast<const ast::BinaryExpr*>(e));
    case ast::ExprKind::ConstList:
        // Parenthesised constant lists are accepted only through constInit.
        error(e->pos, "Constant expression expected");
        return errorNode(e->pos);
    case ast::ExprKind::Set: {
        auto* s = static_cast<const ast::SetExpr*>(e);
        // A bracket literal is read as an array constructor when an array type is expected, and as
        // a set otherwise.
        if (expected != nullptr
            && (expected->kind == TypeKind::OpenArray || expected->kind == TypeKind::DynArray
                || expected->kind == TypeKind::ConstArray))
            return arrayConstructor(*s, expected);
        return setExpr(*s, expected);
    }
    }
    return errorNode(e->pos);
}

tt::Expr* Checker::nameExpr(const ast::NameExpr& e, bool callee)
{
    (void)callee;
    if (e.name.empty())
        return errorNode(e.pos);  // a syntax error was reported where the name should be
    Symbol* sym = lookup(e.name);
    if (sym == nullptr) {
        error(e.pos, "Unknown identifier " + quoted(e.name));
        return errorNode(e.pos);
    }
    switch (sym->kind) {
    case SymKind::Const: {
        // A constant whose declaration failed yields a silent error node.
        if (sym->type == &errorType_)
            return errorNode(e.pos);
        tt::Expr* c = nullptr;
        switch (sym->type->kind) {
        case TypeKind::Float:
            c = constFloat(sym->value.f, e.pos);
            c->type = sym->type;
            return c;
        case TypeKind::String:
            c = constStr(sym->value.s, e.pos);
            c->type = sym->type;
            return c;
        case TypeKind::Set:
            // The stored set bits are copied into a new node.
            c = node(Op::ConstSet, sym->type, e.pos);
            c->set = sym->value.set;
            return c;
        case TypeKind::Nil:
        // Class-typed constants can only be nil.
        case TypeKind::Class:
            return node(Op::ConstNil, sym->type, e.pos);
        default:
            c = constInt(sym->value.i, sym->type, e.pos);
            c->s = sym->value.s;
            return c;
        }
    }
    case SymKind::Var:
    case SymKind::Field:
        // A class member named inside "with" is called on the with object, whose slot is carried
        // in i.
        if (sym->kind == SymKind::Field && sym->member != nullptr) {
            tt::Expr* obj = node(Op::WithBase, sym->type, e.pos);
            obj->i = sym->withIndex;
            ast::Ident id{e.name, e.pos};
            return classMember(obj, sym->type->cls, id, {}, false, false);
        }
        return variableRef(sym, e.pos);
    case SymKind::Type:
        // A class name used as a value becomes a class-reference value of that class.
        if (sym->type->kind == TypeKind::Class) {
            tt::Expr* c = node(Op::ClassRefValue, sym->type->cls->refType, e.pos);
            c->cls2 = sym->type->cls;
            return c;
        }
        error(e.pos, "Type " + quoted(e.name) + " is not a value");
        return errorNode(e.pos);
    case SymKind::Routine:
        // A routine named without parentheses is a call with no arguments.
        return callRoutine(sym, {}, e.pos);
    case SymKind::Native:
        return callNative(*sym->sig, sym->binding, nullptr, {}, e.pos, sym->name);
    case SymKind::Intrinsic:
        return intrinsic(sym, {}, e.pos, false);
    }
    return errorNode(e.pos);
}

tt::Expr* Checker::memberExpr(const ast::MemberExpr& e, std::span<ast::Expr* const> args, bool hasArgs)
{
    // A class name before the dot: a constructor call such as TStringList.Create.
    if (e.object->kind == ast::ExprKind::Name) {
        auto* n = static_cast<const ast::NameExpr*>(e.object);
        Symbol* sym = n->name.empty() ? nullptr : lookup(n->name);
        if (sym != nullptr && sym->kind == SymKind::Type && sym->type->kind == TypeKind::Class)
            return classMember(nullptr, sym->type->cls, e.member, args, hasArgs, true);
    }
    tt::Expr* obj = expr(e.object);
    if (isError(obj))
        return obj;
    if (e.member.name.empty())
        return errorNode(e.member.pos);
    const Type* t = obj->type;
    if (t->kind == TypeKind::Record) {
        for (const Field& f : t->record->fields) {
            if (identEqual(f.name, e.member.name)) {
                // Arguments after a record field are refused.
                if (hasArgs) {
                    error(e.member.pos, quoted(f.name) + " is a field, not a routine");
                    return errorNode(e.member.pos);
                }
                return fieldOf(obj, &f, e.pos);
            }
        }
        error(e.member.pos, quoted(t->name) + " has no field " + quoted(e.member.name));
        return errorNode(e.member.pos);
    }
    if (t->kind == TypeKind::Class)
        return classMember(obj, t->cls, e.member, args, hasArgs, false);
    // A class-reference value before the dot allows only constructors, as classMember checks.
    if (t->kind == TypeKind::ClassRef)
        return classMember(nullptr, t->cls, e.member, args, hasArgs, true);
    error(e.member.pos, "Record, object or class type required");
    return errorNode(e.member.pos);
}

tt::Expr* Checker::classMember(tt::Expr* object, const ClassInfo* cls, const ast::Ident& name,
                               std::span<ast::Expr* const> args, bool hasArgs, bool classRef)
{
    const Member* m = cls->findMember(name.name);
    if (m == nullptr) {
        error(name.pos, quoted(cls->name) + " has no member " + quoted(name.name));
        return errorNode(name.pos);
    }
    switch (m->kind) {
    case MemberKind::Constructor: {
        // Constructors are called only through a class or class reference.
        if (!classRef) {
            error(name.pos,
                  "Constructors are called on a class, as in " + std::string(cls->name) + "." + std::string(m->name));
            return errorNode(name.pos);
        }
        // Only a constructor declared by this class itself is accepted; an inherited one is
        // refused.
        if (m->owner != cls) {
            error(name.pos,
                  "Class " + quoted(cls->name)
                      + " has no constructor of its own; objects of it "
                        "cannot be created by scripts");
            return errorNode(name.pos);
        }
        ArgList out;
        // Arguments are checked against the constructor's signature, including defaults.
        if (!checkArgs(*m->sig, args, name.pos, m->name, out))
            return errorNode(name.pos);
        // The result has the class's instance type, and cls2 records which class is built.
        tt::Expr* c = node(Op::Construct, cls->instanceType, name.pos);
        c->member = m;
        c->cls2 = cls;
        c->sig = m->sig;
        c->binding = m->call;
        c->args = arena_.copy(out.span());
        return c;
    }
    case MemberKind::Method: {
        if (classRef) {
            error(name.pos, "Method " + quoted(m->name) + " needs an object");
            return errorNode(name.pos);
        }
        tt::Expr* c = callNative(*m->sig, m->call, object, args, name.pos, m->name);
        if (!isError(c))
            c->member = m;
        return c;
    }
    case MemberKind::Property: {
        if (classRef) {
            error(name.pos, "Property " + quoted(m->name) + " needs an object");
            return errorNode(name.pos);
        }
        if (hasArgs) {
            error(name.pos, quoted(m->name) + " is a property, not a routine");
            return errorNode(name.pos);
        }
        if (m->getSig == nullptr) {
            error(name.pos, "Property " + quoted(m->name) + " cannot be read");
            return errorNode(name.pos);
        }
        // An indexed property needs brackets; indexExpr handles that form.
        if (m->getSig->params.size() > 0) {
            error(name.pos, "Property " + quoted(m->name) + " needs an index in brackets");
            return errorNode(name.pos);
        }
        tt::Expr* c = node(Op::PropGet, m->propType, name.pos);
        c->member = m;
        c->a = object;
        c->sig = m->getSig;
        c->binding = m->getter;
        return c;
    }
    }
    return errorNode(name.pos);
}

tt::Expr* Checker::indexExpr(const ast::IndexExpr& e)
{
    // An indexed property named inside "with": Strings[i].
    if (e.object->kind == ast::ExprKind::Name) {
        auto* n = static_cast<const ast::NameExpr*>(e.object);
        Symbol* sym = n->name.empty() ? nullptr : lookup(n->name);
        // Only a readable property whose getter takes parameters takes this path; other with
        // members fall through to the general case.
        if (sym != nullptr && sym->kind == SymKind::Field && sym->member != nullptr
            && sym->member->kind == MemberKind::Property && sym->member->getSig != nullptr
            && !sym->member->getSig->params.empty()) {
            const Member* m = sym->member;
            tt::Expr* obj = node(Op::WithBase, sym->type, n->pos);
            obj->i = sym->withIndex;
            // The bracket contents are the getter's arguments, so several indices map to several
            // index parameters.
            ArgList out;
            if (!checkArgs(*m->getSig, e.indices, n->pos, m->name, out))
                return errorNode(e.pos);
            tt::Expr* c = node(Op::PropGet, m->propType, n->pos);
            c->member = m;
            c->a = obj;
            c->sig = m->getSig;
            c->binding = m->getter;
            c->args = arena_.copy(out.span());
            return c;
        }
    }
    // An indexed property: obj.Strings[i], obj.Values['x'].
    if (e.object->kind == ast::ExprKind::Member) {
        auto* me = static_cast<const ast::MemberExpr*>(e.object);
        bool isClassName = false;
        if (me->object->kind == ast::ExprKind::Name) {
            auto* n = static_cast<const ast::NameExpr*>(me->object);
            Symbol* sym = n->name.empty() ? nullptr : lookup(n->name);
            // Any type name before the dot, not only a class name, skips this branch.
            isClassName = sym != nullptr && sym->kind == SymKind::Type;
        }
        if (!isClassName) {
            tt::Expr* obj = expr(me->object);
            if (isError(obj))
                return obj;
            if (obj->type->kind == TypeKind::Class) {
                const Member* m = obj->type->cls->findMember(me->member.name);
                if (m != nullptr && m->kind == MemberKind::Property && m->getSig != nullptr
                    && !m->getSig->params.empty()) {
                    ArgList out;
                    if (!checkArgs(*m->getSig, e.indices, me->member.pos, m->name, out))
                        return errorNode(e.pos);
                    tt::Expr* c = node(Op::PropGet, m->propType, me->member.pos);
                    c->member = m;
                    c->a = obj;
                    c->sig = m->getSig;
                    c->binding = m->getter;
                    c->args = arena_.copy(out.span());
                    return c;
                }
                // An indexed property without a getter gets a clear message instead of a
                // missing-member one.
                if (m != nullptr && m->kind == MemberKind::Property && m->getSig == nullptr) {
                    error(me->member.pos, "Property " + quoted(m->name) + " cannot be read");
                    return errorNode(e.pos);
                }
            }
            // Not an indexed property: index the member's value.
            tt::Expr* base = nullptr;
            if (obj->type->kind == TypeKind::Record) {
                for (const Field& f : obj->type->record->fields) {
                    if (identEqual(f.name, me->member.name))
                        base = fieldOf(obj, &f, me->pos);
                }
                if (base == nullptr) {
                    error(me->member.pos, quoted(obj->type->name) + " has no field " + quoted(me->member.name));
                    return errorNode(e.pos);
                }
            } else if (obj->type->kind == TypeKind::Class) {
                base = classMember(obj, obj->type->cls, me->member, {}, false, false);
            } else {
                error(me->member.pos, "Record, object or class type required");
                return errorNode(e.pos);
            }
            // Each index applies in turn, so a[i, j] means a[i][j].
            for (ast::Expr* index : e.indices) {
                if (isError(base))
                    return base;
                base = indexOne(base, index, e.pos);
            }
            return base;
        }
    }
    tt::Expr* base = expr(e.object);
    if (isError(base))
        return base;
    // Brackets on an object go to its default property, and every index becomes one of its
    // arguments.
    if (base->type->kind == TypeKind::Class) {
        const Member* m = base->type->cls->findDefaultProperty();
        if (m == nullptr) {
            error(e.pos, quoted(base->type->name) + " has no default property");
            return errorNode(e.pos);
        }
        ArgList out;
        if (!checkArgs(*m->getSig, e.indices, e.pos, m->name, out))
            return errorNode(e.pos);
        tt::Expr* c = node(Op::PropGet, m->propType, e.pos);
        c->member = m;
        c->a = base;
        c->sig = m->getSig;
        c->binding = m->getter;
        c->args = arena_.copy(out.span());
        return c;
    }
    for (ast::Expr* index : e.indices) {
        if (isError(base))
            return base;
        base = indexOne(base, index, e.pos);
    }
    return base;
}

tt::Expr* Checker::indexOne(tt::Expr* base, const ast::Expr* index, SourcePos pos)
{
    const Type* t = base->type;
    switch (t->kind) {
    case TypeKind::StaticArray: {
        tt::Expr* ix = ordinalValue(index);
        if (isError(ix))
            return ix;
        // Static array indices must be of the array's ordinal family, and constant indices are
        // checked against its bounds at compile time.
        if (!sameOrdinalFamily(ix->type, t->index)) {
            incompatible(index->pos, t->index, ix->type);
            return errorNode(pos);
        }
        if (ix->op == Op::ConstInt && (ix->i < t->low || ix->i > t->high)) {
            error(index->pos, "Constant expression violates subrange bounds");
            return errorNode(pos);
        }
        tt::Expr* e = node(Op::Index, t->elem, pos);
        e->a = base;
        e->b = ix;
        return e;
    }
    case TypeKind::DynArray:
    case TypeKind::OpenArray:
    case TypeKind::String: {
        tt::Expr* ix = expr(index);
        if (isError(ix))
            return ix;
        // Dynamic arrays, open arrays and strings accept any integer type as the index; a string
        // index yields a Char.
        if (!isInteger(ix->type)) {
            incompatible(index->pos, bt_.integerType, ix->type);
            return errorNode(pos);
        }
        Op op = t->kind == TypeKind::DynArray ? Op::DynIndex
            : t->kind == TypeKind::OpenArray  ? Op::OpenIndex
                                              : Op::StrIndex;
        tt::Expr* e = node(op, t->kind == TypeKind::String ? bt_.charType : t->elem, pos);
        e->a = base;
        e->b = ix;
        return e;
    }
    case TypeKind::Class: {
        // An object reached partway through a chain, as in a[i][j] where a[i] is an object, is
        // indexed through its default property with one argument. A class without one falls
        // through to "Array type required".
        const Member* m = t->cls->findDefaultProperty();
        if (m == nullptr)
            break;
        ast::Expr* one[1] = {const_cast<ast::Expr*>(index)};
        ArgList out;
        if (!checkArgs(*m->getSig, std::span<ast::Expr* const>(one, 1), pos, m->name, out))
            return errorNode(pos);
        tt::Expr* c = node(Op::PropGet, m->propType, pos);
        c->member = m;
        c->a = base;
        c->sig = m->getSig;
        c->binding = m->getter;
        c->args = arena_.copy(out.span());
        return c;
    }
    default:
        break;
    }
    error(pos, "Array type required");
    return errorNode(pos);
}

}  // namespace shutterhand::pascal

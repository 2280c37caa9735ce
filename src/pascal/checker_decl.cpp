/*
 * Checks the declaration parts of a Pascal program and turns them into symbols, frame slots and
 * typed statements. Each public entry point builds a fresh Checker. program sets up the level-0
 * scope and the main routine, and declarations hands each declaration to its own handler.
 * routineDecl builds a Signature, then routineBody saves the checker's per-routine state, opens a
 * nested scope, checks the body and restores that state. The handlers share scope_, routine_,
 * globalSlots_, the managed-slot lists that say what each frame must clean up, pendingForwards_
 * and globalInits_, whose assignments are placed ahead of the main block's statements.
 */
#include "pascal/checker_impl.h"

#include <algorithm>

namespace shutterhand::pascal {

Checker::Checker(const Environment& env, Arena& arena, Diagnostics& diag)
    : env_(env)
    , arena_(arena)
    , diag_(diag)
    , bt_(builtinTypes())
{
    // errorType_ is the sentinel that every failed resolution returns; incompatible and the
    // isError tests key on it, so one failure does not produce a chain of messages. It gets one
    // slot so that code sizing a variable of it still works.
    errorType_.kind = TypeKind::Void;
    errorType_.name = "<error>";
    errorType_.slots = 1;
    // The type of a set literal with no elements of its own; it has the same four slots as every
    // set built by setOf.
    emptySetType_.kind = TypeKind::Set;
    emptySetType_.name = "set";
    emptySetType_.slots = 4;
}

void Checker::error(SourcePos pos, std::string text) { diag_.error(pos, std::move(text)); }

void Checker::incompatible(SourcePos pos, const Type* a, const Type* b)
{
    // If either side already failed, it was reported where it failed, so nothing more is said.
    if (a == &errorType_ || b == &errorType_)
        return;
    error(pos, "Incompatible types: " + quoted(a->name) + " and " + quoted(b->name));
}

Type* Checker::newType(TypeKind kind, std::string_view name)
{
    Type* t = arena_.make<Type>();
    t->kind = kind;
    t->name = name;
    return t;
}

const Type* Checker::dynArrayOf(const Type* elem)
{
    // Each call builds a new Type, so two dynamic arrays of the same element are different
    // pointers. coerce therefore compares their elem rather than the types themselves.
    Type* t = newType(TypeKind::DynArray, arena_.copy("array of " + std::string(elem->name)));
    t->elem = elem;
    t->slots = 1;
    // Marked managed so that declareVariable and hiddenLocal record its slot for cleanup.
    t->managed = true;
    return t;
}

const Type* Checker::openArrayOf(const Type* elem)
{
    // Two slots, not managed: the frame holds the caller's address and count, as routineBody's
    // comment says, and no copy is owned.
    Type* t = newType(TypeKind::OpenArray, arena_.copy("array of " + std::string(elem->name)));
    t->elem = elem;
    t->slots = 2;
    return t;
}

const Type* Checker::setOf(const Type* elem, std::string_view name)
{
    // An empty name means an anonymous set type, which gets a name such as "set of Char" for
    // messages.
    Type* t = newType(TypeKind::Set, name.empty() ? arena_.copy("set of " + std::string(elem->name)) : name);
    t->elem = elem;
    t->slots = 4;
    return t;
}

Symbol* Checker::declare(std::string_view name, SourcePos pos, SymKind kind)
{
    Symbol* sym = arena_.make<Symbol>();
    sym->kind = kind;
    sym->name = name;
    sym->pos = pos;
    sym->level = scope_->level;
    // On a clash the new symbol is still returned and filled in by the caller, so checking goes on
    // after the message.
    if (Symbol* old = scope_->names.insert(sym)) {
        (void)old;
        error(pos, "Identifier redeclared: " + quoted(name));
    }
    return sym;
}

int32_t Checker::allocSlots(int32_t count)
{
    // At level 0 slots come from the global counter, and the main routine's frameSlots is kept
    // equal to it.
    if (routine_->level == 0) {
        int32_t slot = globalSlots_;
        globalSlots_ += count;
        routine_->frameSlots = globalSlots_;
        return slot;
    }
    // In a routine, locals follow the arguments, because routineBody starts frameSlots at
    // argSlots. For example, argSlots 3 and a two-slot variable give slot 3 and leave frameSlots
    // at 5.
    int32_t slot = routine_->frameSlots;
    routine_->frameSlots += count;
    return slot;
}

Symbol* Checker::declareVariable(std::string_view name, SourcePos pos, const Type* type)
{
    Symbol* sym = declare(name, pos, SymKind::Var);
    sym->type = type;
    sym->storage = routine_->level == 0 ? Storage::Global : Storage::Local;
    sym->slot = allocSlots(type->slots);
    if (type->managed)
        managed_.push_back(ManagedSlot{sym->slot, type});
    // Checked after each variable, so every variable past the limit is reported until the
    // diagnostics are full. At level 0, frameSlots mirrors globalSlots_.
    if (routine_->frameSlots > kMaxTypeSlots && !diag_.full())
        error(pos, "Too many local variables");
    return sym;
}

// An unnamed slot for a temporary. It is still put on the managed list so the frame cleans it up.
int32_t Checker::hiddenLocal(const Type* type)
{
    int32_t slot = allocSlots(type->slots);
    if (type->managed)
        managed_.push_back(ManagedSlot{slot, type});
    return slot;
}

Symbol* Checker::lookup(std::string_view name)
{
    // The hash is computed once and reused for every scope searched.
    uint32_t hash = identHash(name);
    for (Scope* s = scope_; s != nullptr; s = s->parent) {
        // A "with" scope matches only fields or members of its record or class. Its names table is
        // never searched, and the loop always moves on to the parent.
        if (s->withType != nullptr) {
            const Type* t = s->withType;
            if (t->kind == TypeKind::Record) {
                for (const Field& f : t->record->fields) {
                    if (identEqual(f.name, name)) {
                        // A fresh symbol for each hit. It is not stored, and it carries the with
                        // slot so that variableRef can find the base again.
                        Symbol* sym = arena_.make<Symbol>();
                        sym->kind = SymKind::Field;
                        sym->name = f.name;
                        sym->type = f.type;
                        sym->withIndex = s->withSlot;
                        sym->field = &f;
                        // byRef follows whether the with scope holds the record's address or the
                        // record itself, which decides whether the field can be assigned.
                        sym->byRef = s->withIsAddress;
                        sym->level = s->level;
                        return sym;
                    }
                }
            } else if (t->kind == TypeKind::Class) {
                if (const Member* m = t->cls->findMember(name)) {
                    Symbol* sym = arena_.make<Symbol>();
                    sym->kind = SymKind::Field;
                    sym->name = m->name;
                    // For a class member the symbol's type is the class itself, and member is set.
                    // nameExpr and indexExpr use that to build a call on the with object.
                    sym->type = t;
                    sym->withIndex = s->withSlot;
                    sym->member = m;
                    sym->level = s->level;
                    return sym;
                }
            }
            continue;
        }
        if (Symbol* sym = s->names.find(name, hash))
            return sym;
    }
    // Host scopes are searched only after all program scopes, so a program name hides a host name
    // of the same spelling.
    for (const Scope* s : env_.scopes) {
        if (Symbol* sym = s->names.find(name, hash))
            return sym;
    }
    return nullptr;
}

const Type* Checker::lookupType(std::string_view name, SourcePos pos)
{
    // An empty name comes from a syntax error that was already reported.
    if (name.empty())
        return &errorType_;
    Symbol* sym = lookup(name);
    if (sym == nullptr) {
        error(pos, "Unknown identifier " + quoted(name));
        return &errorType_;
    }
    if (sym->kind != SymKind::Type) {
        error(pos, quoted(name) + " is not a type");
        return &errorType_;
    }
    return sym->type;
}

// ---------------- declarations ----------------

void Checker::declarations(std::span<const ast::Decl> decls)
{
    // Only forwards added while this list is checked are tested at its end. The resize then drops
    // them, so an enclosing list does not test them again.
    std::size_t forwardsBefore = pendingForwards_.size();
    for (const ast::Decl& d : decls) {
        // Stops early once the diagnostics are full.
        if (diag_.full())
            return;
        switch (d.kind) {
        case ast::DeclKind::Const:
            constDecl(*d.constDecl);
            break;
        case ast::DeclKind::Type:
            typeDecl(*d.typeDecl);
            break;
        case ast::DeclKind::Var:
            varDecl(*d.varDecl);
            break;
        case ast::DeclKind::Routine:
            routineDecl(*d.routine);
            break;
        }
    }
    for (std::size_t i = forwardsBefore; i < pendingForwards_.size(); ++i) {
        RoutineInfo* r = pendingForwards_[i];
        if (!r->defined)
            error(r->pos, "Unsatisfied forward declaration: " + quoted(r->name));
    }
    pendingForwards_.resize(forwardsBefore);
}

void Checker::constDecl(const ast::ConstDecl& decl)
{
    // A typed constant whose type fails declares nothing at all.
    const Type* declared = decl.type != nullptr ? resolveType(decl.type) : nullptr;
    if (declared == &errorType_)
        return;
    // Array and record constants become initialised read-only variables; see structuredConst.
    if (declared != nullptr && (declared->kind == TypeKind::StaticArray || declared->kind == TypeKind::Record)) {
        structuredConst(decl, declared);
        return;
    }
    if (decl.value->kind == ast::ExprKind::ConstList) {
        error(decl.value->pos, "A list of constants needs an array or record type");
        return;
    }
    tt::Expr* value = expr(decl.value, declared);
    // The name is still declared, with errorType_, so later uses return an error node silently
    // instead of "Unknown identifier".
    if (isError(value)) {
        declare(decl.name.name, decl.name.pos, SymKind::Const)->type = &errorType_;
        return;
    }
    if (declared != nullptr) {
        // A typed constant: a read-only variable with an initial value.
        value = coerce(value, declared, decl.value->pos);
        if (isError(value))
            return;
        // Only folded constants qualify. A value that computes at run time, such as a call, fails
        // here.
        bool isConst = value->op == tt::Op::ConstInt || value->op == tt::Op::ConstFloat || value->op == tt::Op::ConstStr
            || value->op == tt::Op::ConstSet || value->op == tt::Op::ConstNil;
        if (!isConst && value->op != tt::Op::ArrayCons) {
            error(decl.value->pos, "Constant expression expected");
            return;
        }
        if (value->op == tt::Op::ArrayCons) {
            error(decl.value->pos, "Constant expression expected");
            return;
        }
        // Only ordinal, float, string and set types can be held in a symbol's value. Any other
        // declared type, such as a class, is rejected even when the value is a constant.
        if (isOrdinal(declared) || isFloat(declared) || isString(declared) || declared->kind == TypeKind::Set) {
            Symbol* sym = declare(decl.name.name, decl.name.pos, SymKind::Const);
            sym->type = declared;
            sym->value.i = value->i;
            sym->value.f = value->f;
            sym->value.s = value->s;
            sym->value.set = value->set;
            return;
        }
        error(decl.value->pos, "Constant expression expected");
        return;
    }
    // An untyped constant takes the folded value's own type. For example, const N = 10 becomes an
    // Integer, and const C = 'a' becomes a Char, because a one-character literal folds to a Char
    // constant.
    switch (value->op) {
    case tt::Op::ConstInt:
    case tt::Op::ConstFloat:
    case tt::Op::ConstStr:
    case tt::Op::ConstSet:
    case tt::Op::ConstNil: {
        Symbol* sym = declare(decl.name.name, decl.name.pos, SymKind::Const);
        sym->type = value->type;
        sym->value.i = value->i;
        sym->value.f = value->f;
        sym->value.s = value->s;
        sym->value.set = value->set;
        return;
    }
    default:
        error(decl.value->pos, "Constant expression expected");
        return;
    }
}

// A typed constant of an array or record type: a read-only variable in the global area (also when it
// is declared in a routine, where it keeps its value between calls), filled when the program starts.
bool Checker::structuredConst(const ast::ConstDecl& decl, const Type* type)
{
    // The slot comes from the global counter even inside a routine, so the storage is shared by
    // every call.
    Symbol* sym = declare(decl.name.name, decl.name.pos, SymKind::Var);
    sym->type = type;
    sym->storage = Storage::Global;
    sym->slot = globalSlots_;
    globalSlots_ += type->slots;
    main_->frameSlots = globalSlots_;
    if (type->managed) {
        // A managed slot inside a routine goes on staticManaged_, because managed_ is then the
        // routine's own list and would be cleaned up when the routine returns. program appends
        // staticManaged_ to main's list.
        if (routine_->level == 0)
            managed_.push_back(ManagedSlot{sym->slot, type});
        else
            staticManaged_.push_back(ManagedSlot{sym->slot, type});
    }
    sym->readOnly = true;
    sym->used = true;
    // A Var node for the constant, from which constInit builds the index and field paths of each
    // assignment.
    tt::Expr* target = node(tt::Op::Var, type, decl.name.pos);
    target->sym = sym;
    return constInit(target, type, decl.value);
}

bool Checker::constInit(tt::Expr* target, const Type* type, const ast::Expr* value)
{
    if (type->kind == TypeKind::StaticArray) {
        std::vector<const ast::Expr*> items;
        // A list with named fields is record syntax, so it is refused for an array.
        if (value->kind == ast::ExprKind::ConstList) {
            auto* list = static_cast<const ast::ConstListExpr*>(value);
            if (!list->fields.empty()) {
                error(value->pos, "Array constant expected");
                return false;
            }
            items.assign(list->items.begin(), list->items.end());
        } else {
            // A single value without parentheses counts as a one-element list, so it fits only an
            // array of exactly one element.
            items.push_back(value);
        }
        // The count must equal the number of index values. For example, array[1..3] needs exactly
        // three items.
        if (static_cast<int64_t>(items.size()) != ordinalCount(type)) {
            error(value->pos,
                  "Number of elements (" + std::to_string(items.size()) + ") differs from declaration ("
                      + std::to_string(ordinalCount(type)) + ")");
            return false;
        }
        for (std::size_t k = 0; k < items.size(); ++k) {
            tt::Expr* elem = node(tt::Op::Index, type->elem, items[k]->pos);
            elem->a = target;
            // Element k is indexed by low + k in the index type. For array[1..3], the items get
            // the indices 1, 2 and 3.
            elem->b = constInt(type->low + static_cast<int64_t>(k), type->index, items[k]->pos);
            if (!constInit(elem, type->elem, items[k]))
                return false;
        }
        return true;
    }
    if (type->kind == TypeKind::Record) {
        // A record needs the (Name: value; ...) form. An empty or positional list is refused.
        if (value->kind != ast::ExprKind::ConstList || static_cast<const ast::ConstListExpr*>(value)->fields.empty()) {
            error(value->pos, "Record constant expected, as in (X: 1; Y: 2)");
            return false;
        }
        auto* list = static_cast<const ast::ConstListExpr*>(value);
        for (std::size_t k = 0; k < list->items.size(); ++k) {
            const Field* field = nullptr;
            // Fields are matched by name, case as identEqual decides. If several match, the last
            // one found wins. Fields not named get no assignment.
            for (const Field& f : type->record->fields) {
                if (identEqual(f.name, list->fields[k].name))
                    field = &f;
            }
            if (field == nullptr) {
                error(list->fields[k].pos, quoted(type->name) + " has no field " + quoted(list->fields[k].name));
                return false;
            }
            // Recurses into the field with a Field path on the same target, so nested records and
            // arrays inside records work.
            if (!constInit(fieldOf(target, field, list->fields[k].pos), field->type, list->items[k]))
                return false;
        }
        return true;
    }
    if (value->kind == ast::ExprKind::ConstList) {
        error(value->pos, "Constant expression expected");
        return false;
    }
    // Leaves are coerced to the element type first, so ranges and conversions apply as in an
    // assignment.
    tt::Expr* v = coerce(expr(value, type), type, value->pos);
    if (isError(v))
        return false;
    bool isConst = v->op == tt::Op::ConstInt || v->op == tt::Op::ConstFloat || v->op == tt::Op::ConstStr
        || v->op == tt::Op::ConstSet || v->op == tt::Op::ConstNil;
    if (!isConst) {
        error(value->pos, "Constant expression expected");
        return false;
    }
    tt::Stmt* s = snode(tt::SOp::Assign, value->pos);
    s->a = target;
    s->b = v;
    // Each leaf becomes one assignment in globalInits_, which program places before the main
    // block. Constants in routines are therefore filled once, when the program starts.
    globalInits_.push_back(s);
    return true;
}

void Checker::typeDecl(const ast::TypeDecl& decl)
{
    const Type* t = nullptr;
    if (decl.type->kind == ast::TypeExprKind::Named) {
        // An alias keeps the original type (and its name in messages).
        t = resolveType(decl.type);
    } else {
        // A type built here, such as a record, gets the declared name for messages.
        t = resolveType(decl.type, decl.name.name);
    }
    // The name is declared even when resolution failed; lookupType then returns errorType_ for it
    // without a new message.
    Symbol* sym = declare(decl.name.name, decl.name.pos, SymKind::Type);
    sym->type = t;
}

void Checker::varDecl(const ast::VarDecl& decl)
{
    const Type* t = resolveType(decl.type);
    tt::Expr* init = nullptr;
    if (decl.init != nullptr) {
        // Initial values are accepted only for a single global variable.
        if (routine_->level != 0)
            error(decl.init->pos, "Only global variables can be initialised");
        else if (decl.names.size() != 1)
            error(decl.init->pos, "Only one variable can be initialised at a time");
        else if (t != &errorType_) {
            init = coerce(expr(decl.init, t), t, decl.init->pos);
            bool isConst = init->op == tt::Op::ConstInt || init->op == tt::Op::ConstFloat
                || init->op == tt::Op::ConstStr || init->op == tt::Op::ConstSet || init->op == tt::Op::ConstNil;
            // When coerce fails, init is an error node; isError keeps it out of the assignments
            // below.
            if (!isError(init) && !isConst) {
                error(decl.init->pos, "Constant expression expected");
                init = nullptr;
            }
        }
    }
    for (const ast::Ident& id : decl.names) {
        // Every name in the group gets its own slots of the same type.
        Symbol* sym = declareVariable(id.name, id.pos, t);
        if (init != nullptr && !isError(init)) {
            // The main block starts by assigning initial values.
            tt::Stmt* s = snode(tt::SOp::Assign, id.pos);
            // variableRef marks the variable as used.
            s->a = variableRef(sym, id.pos);
            s->b = init;
            globalInits_.push_back(s);
        }
    }
}

void layoutSignature(Signature& sig, std::span<Param> params, bool isMethod)
{
    // Layout: result slots first from offset 0, then one Self slot for a method, then the
    // parameters in order. For example, a method with a one-slot result has resultSlots 1 and
    // selfOffset 1, and its first parameter starts at 2.
    int32_t offset = sig.result != nullptr ? sig.result->slots : 0;
    sig.resultSlots = offset;
    if (isMethod)
        sig.selfOffset = offset++;
    int32_t minArgs = 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        params[i].offset = offset;
        offset += paramSlots(params[i].type, params[i].mode);
        // minArgs is one past the last parameter without a default. For (A, B = 1, C = 2) that is
        // 1, so calls may pass one to three arguments.
        if (!params[i].hasDefault)
            minArgs = static_cast<int32_t>(i) + 1;
    }
    sig.params = params;
    sig.argSlots = offset;
    sig.minArgs = minArgs;
}

bool Checker::buildParams(std::span<const ast::ParamGroup> groups, std::vector<Param>& params)
{
    bool ok = true;
    // Errors only clear ok; the loop goes on so that every parameter is checked and reported.
    for (const ast::ParamGroup& g : groups) {
        const Type* t = nullptr;
        if (g.type == nullptr) {
            error(g.names[0].pos, "Untyped parameters are not supported");
            ok = false;
            t = &errorType_;
        } else if (g.type->kind == ast::TypeExprKind::ArrayOfConst) {
            // array of const maps to the single built-in const-array type.
            t = bt_.constArrayType;
        } else if (g.type->kind == ast::TypeExprKind::Array
                   && static_cast<const ast::ArrayTypeExpr*>(g.type)->indices.empty()) {
            const Type* elem = resolveType(static_cast<const ast::ArrayTypeExpr*>(g.type)->element);
            t = elem == &errorType_ ? elem : openArrayOf(elem);
        } else {
            t = resolveType(g.type);
        }
        if (t == &errorType_)
            ok = false;
        for (const ast::Ident& id : g.names) {
            Param p;
            p.name = id.name;
            p.type = t;
            p.mode = g.mode;
            if (g.defaultValue != nullptr) {
                // Defaults are allowed only for value and const parameters, and only when the
                // group has one name.
                if (g.mode == ast::ParamMode::Var || g.mode == ast::ParamMode::Out) {
                    error(g.defaultValue->pos, "Default values are only allowed for value and const parameters");
                    ok = false;
                } else if (g.names.size() > 1) {
                    error(g.defaultValue->pos, "A default value needs a parameter of its own");
                    ok = false;
                } else if (t != &errorType_) {
                    tt::Expr* v = coerce(expr(g.defaultValue, t), t, g.defaultValue->pos);
                    // The default must fold to a constant; its parts are kept on the Param for
                    // calls that leave it out.
                    if (v->op == tt::Op::ConstInt || v->op == tt::Op::ConstFloat || v->op == tt::Op::ConstStr
                        || v->op == tt::Op::ConstNil || v->op == tt::Op::ConstSet) {
                        p.hasDefault = true;
                        p.defaultValue.i = v->i;
                        p.defaultValue.f = v->f;
                        p.defaultValue.s = v->s;
                        p.defaultValue.set = v->set;
                    } else if (!isError(v)) {
                        error(g.defaultValue->pos, "Constant expression expected");
                        ok = false;
                    }
                }
            } else if (!params.empty() && params.back().hasDefault) {
                error(id.pos, "Parameters after one with a default value need default values too");
                ok = false;
            }
            // Each parameter is pushed even after an error, so counts and offsets stay aligned
            // with the heading.
            params.push_back(p);
        }
    }
    return ok;
}

Signature* Checker::makeSignature(std::span<const ast::ParamGroup> groups, const ast::TypeExpr* result, bool isMethod,
                                  bool& ok)
{
    std::vector<Param> params;
    ok = buildParams(groups, params);
    auto* sig = arena_.make<Signature>();
    if (result != nullptr) {
        const Type* rt = resolveType(result);
        // A failed result type still goes into the signature, so calls see errorType_ and stay
        // silent.
        if (rt == &errorType_)
            ok = false;
        sig->result = rt;
    }
    // The parameters are copied into the arena before layout, because the Signature keeps a span
    // of them and the local vector dies on return.
    std::span<Param> stored = arena_.copy(params);
    layoutSignature(*sig, stored, isMethod);
    return sig;
}

bool Checker::sameSignature(const Signature& a, const Signature& b) const
{
    // Result types are compared as pointers; names and default values are not compared.
    if (a.params.size() != b.params.size() || a.result != b.result)
        return false;
    for (std::size_t i = 0; i < a.params.size(); ++i) {
        const Param& x = a.params[i];
        const Param& y = b.params[i];
        if (x.mode != y.mode)
            return false;
        // Parameter types must be the same pointer. Open and const arrays are the exception:
        // openArrayOf makes a new type for each heading, so they match when kind and element type
        // agree.
        if (x.type != y.type
            && !(x.type->kind == y.type->kind
                 && (x.type->kind == TypeKind::OpenArray || x.type->kind == TypeKind::ConstArray)
                 && x.type->elem == y.type->elem))
            return false;
    }
    return true;
}

void Checker::routineDecl(const ast::RoutineDecl& decl)
{
    // Only classes may declare constructors and destructors.
    if (decl.kind == ast::RoutineKind::Constructor || decl.kind == ast::RoutineKind::Destructor) {
        error(decl.pos, "Constructors and destructors can only be declared in classes");
        return;
    }
    bool isFunction = decl.kind == ast::RoutineKind::Function;
    bool ok = true;
    Signature* sig = makeSignature(decl.params, decl.result, false, ok);
    if (isFunction && sig->result == nullptr) {
        // The heading lacked its result type (a syntax error was reported); give the routine one
        // that stops further messages.
        sig->result = &errorType_;
        ok = false;
    }

    // The definition of a routine declared "forward" before.
    if (Symbol* existing = scope_->findLocal(decl.name.name)) {
        if (existing->kind == SymKind::Routine && !existing->routine->defined && !decl.isForward) {
            RoutineInfo* r = existing->routine;
            // A definition may repeat the heading or leave out its parameters and result. Only a
            // repeated heading is compared with the forward one.
            bool headingGiven = !decl.params.empty() || decl.result != nullptr;
            if (headingGiven && ok && !sameSignature(r->sig, *sig)) {
                error(decl.name.pos, "Declaration of " + quoted(decl.name.name) + " differs from previous declaration");
                return;
            }
            // The body is checked against the forward declaration's RoutineInfo, so the forward's
            // signature and parameter names are the ones used.
            r->defined = true;
            r->decl = &decl;
            routineBody(r, decl);
            return;
        }
        error(decl.name.pos, "Identifier redeclared: " + quoted(decl.name.name));
        return;
    }

    auto* r = arena_.make<RoutineInfo>();
    r->name = decl.name.name;
    r->pos = decl.name.pos;
    r->sig = *sig;
    // One level deeper than the enclosing routine; the main routine is level 0.
    r->level = routine_->level + 1;
    r->isFunction = isFunction;
    r->decl = &decl;
    // index is the routine's position in routines_, which program hands out as
    // CheckedProgram::routines.
    r->index = static_cast<int32_t>(routines_.size());
    routines_.push_back(r);
    Symbol* sym = declare(decl.name.name, decl.name.pos, SymKind::Routine);
    sym->routine = r;
    sym->sig = &r->sig;
    sym->type = sig->result;
    if (!ok) {
        // Keep the symbol, so that calls do not add echoes, but do not check the body.
        r->defined = true;
        return;
    }
    // A forward declaration waits on pendingForwards_ until declarations reaches the end of this
    // list.
    if (decl.isForward) {
        pendingForwards_.push_back(r);
        return;
    }
    r->defined = true;
    routineBody(r, decl);
}

void Checker::routineBody(RoutineInfo* r, const ast::RoutineDecl& decl)
{
    // A routine without a body declares nothing inside.
    if (decl.body == nullptr)
        return;
    RoutineInfo* savedRoutine = routine_;
    Scope* savedScope = scope_;
    int savedLoop = loopDepth_;
    int savedExcept = exceptDepth_;
    // Per-routine state is swapped out, so a nested routine starts with empty loop variables and
    // its own managed list, and the outer state comes back at the end.
    std::vector<const Symbol*> savedLoopVars;
    savedLoopVars.swap(loopVars_);
    std::vector<ManagedSlot> savedManaged;
    savedManaged.swap(managed_);
    loopDepth_ = 0;
    exceptDepth_ = 0;

    scopes_.emplace_back();
    Scope* s = &scopes_.back();
    s->parent = scope_;
    s->level = r->level;
    scope_ = s;
    routine_ = r;
    // Locals are allocated after the argument area laid out by layoutSignature.
    r->frameSlots = r->sig.argSlots;

    if (r->isFunction) {
        // Result sits at slot 0, where layoutSignature placed the result.
        Symbol* result = declare("Result", decl.name.pos, SymKind::Var);
        result->type = r->sig.result;
        result->storage = Storage::Local;
        result->slot = 0;
        result->used = true;
        r->resultSym = result;
    }
    for (const Param& p : r->sig.params) {
        // All parameters are declared at the routine name's position, so a duplicate parameter
        // name is reported there.
        Symbol* sym = declare(p.name, decl.name.pos, SymKind::Var);
        sym->type = p.type;
        sym->storage = Storage::Local;
        sym->slot = p.offset;
        // An open array parameter is two slots (address, count) in the frame, whatever its mode.
        sym->byRef = p.byRef() && p.type->kind != TypeKind::OpenArray && p.type->kind != TypeKind::ConstArray;
        // A value open array is the routine's own copy and may be changed; a const one may not.
        sym->readOnly = p.mode == ast::ParamMode::Const || p.type->kind == TypeKind::ConstArray;
        sym->used = true;
        // Value parameters of managed types are the routine's own copies and are cleaned up with
        // its frame; by-reference ones belong to the caller.
        if (p.type->managed && !p.byRef())
            managed_.push_back(ManagedSlot{p.offset, p.type});
    }
    declarations(decl.body->decls);
    if (!diag_.full()) {
        tt::Stmt* body = snode(tt::SOp::Block, decl.body->body->pos);
        body->body = stmtList(decl.body->body->body);
        r->body = body;
    }
    std::vector<OpenArrayCopy> copies;
    // After the body, each value open array that requireWritable saw being written gets a hidden
    // dynamic array slot to hold a private copy. Its slot is allocated after all other locals.
    for (const Param& p : r->sig.params) {
        if (p.type->kind != TypeKind::OpenArray || p.mode != ast::ParamMode::Value)
            continue;
        Symbol* sym = s->findLocal(p.name);
        if (sym == nullptr
            || std::find(writtenOpenArrays_.begin(), writtenOpenArrays_.end(), sym) == writtenOpenArrays_.end())
            continue;
        const Type* copyType = dynArrayOf(p.type->elem);
        int32_t slot = allocSlots(1);
        managed_.push_back(ManagedSlot{slot, copyType});
        copies.push_back(OpenArrayCopy{p.offset, slot, copyType});
    }
    r->openCopies = arena_.copy(copies);
    // The limit is checked after the copy slots, since they enlarge the frame.
    if (r->frameSlots > kMaxTypeSlots)
        error(decl.name.pos, "Too many local variables");
    // The routine's own cleanup list is stored, and the outer list is swapped back in.
    r->managed = arena_.copy(managed_);
    managed_.swap(savedManaged);

    routine_ = savedRoutine;
    scope_ = savedScope;
    loopDepth_ = savedLoop;
    exceptDepth_ = savedExcept;
    loopVars_.swap(savedLoopVars);
}

bool Checker::program(const ast::Program& program, CheckedProgram& out)
{
    scopes_.emplace_back();
    scope_ = &scopes_.back();
    scope_->level = 0;
    auto* main = arena_.make<RoutineInfo>();
    // A program without a name heading calls its main routine "Main".
    main->name = program.name.name.empty() ? std::string_view("Main") : program.name.name;
    main->level = 0;
    main->defined = true;
    routine_ = main;
    main_ = main;
    // Program globals follow the slots the host already uses.
    globalSlots_ = env_.hostGlobalSlots;
    main->frameSlots = globalSlots_;
    if (program.block != nullptr) {
        declarations(program.block->decls);
        if (!diag_.full() && program.block->body != nullptr) {
            tt::Stmt* body = snode(tt::SOp::Block, program.block->body->pos);
            std::span<tt::Stmt*> stmts = stmtList(program.block->body->body);
            // Initial values and structured constants run before the first statement of the main
            // block.
            std::vector<tt::Stmt*> all(globalInits_.begin(), globalInits_.end());
            all.insert(all.end(), stmts.begin(), stmts.end());
            body->body = arena_.copy(all);
            main->body = body;
        }
    }
    if (globalSlots_ > kMaxTypeSlots)
        error(program.endPos, "Too many global variables");
    out.routines = routines_;
    out.main = main;
    out.globalSlots = globalSlots_;
    // Main cleans up the host's managed slots, then the program's globals, then static constants
    // declared inside routines.
    std::vector<ManagedSlot> all(env_.hostManaged.begin(), env_.hostManaged.end());
    all.insert(all.end(), managed_.begin(), managed_.end());
    all.insert(all.end(), staticManaged_.begin(), staticManaged_.end());
    main->managed = arena_.copy(all);
    // True only when no error at all was reported, not only those from this check.
    return diag_.errorCount() == 0;
}

const Type* Checker::typeText(const ast::TypeExpr& type, std::string_view name)
{
    // Resolves one type outside a program. A level-0 scope and a throwaway main routine are set
    // up, because slot allocation and lookups need routine_ and scope_.
    scopes_.emplace_back();
    scope_ = &scopes_.back();
    auto* main = arena_.make<RoutineInfo>();
    main->level = 0;
    routine_ = main;
    main_ = main;
    const Type* t = resolveType(&type, name);
    // Failure is returned as null instead of the errorType_ sentinel, which is private to this
    // Checker.
    return t == &errorType_ ? nullptr : t;
}

const Signature* Checker::signatureText(const ast::RoutineDecl& heading, bool isMethod)
{
    scopes_.emplace_back();
    scope_ = &scopes_.back();
    auto* main = arena_.make<RoutineInfo>();
    main->level = 0;
    routine_ = main;
    main_ = main;
    bool ok = true;
    // isMethod makes layoutSignature reserve the Self slot.
    Signature* sig = makeSignature(heading.params, heading.result, isMethod, ok);
    return ok ? sig : nullptr;
}

bool checkProgram(const ast::Program& program, const Environment& env, Arena& arena, Diagnostics& diagnostics,
                  CheckedProgram& out)
{
    // A fresh Checker for each call. Its types and nodes live in the caller's arena and outlive
    // the checker.
    Checker checker(env, arena, diagnostics);
    return checker.program(program, out);
}

const Type* resolveTypeText(const ast::TypeExpr& type, std::string_view name, const Environment& env, Arena& arena,
                            Diagnostics& diagnostics)
{
    Checker checker(env, arena, diagnostics);
    return checker.typeText(type, name);
}

const Signature* resolveSignature(const ast::RoutineDecl& heading, bool isMethod, const Environment& env, Arena& arena,
                                  Diagnostics& diagnostics)
{
    Checker checker(env, arena, diagnostics);
    return checker.signatureText(heading, isMethod);
}

const Signature* propertySignature(std::span<const Param> indices, const Type* type, bool setter, Arena& arena)
{
    // Property accessors are laid out as methods, so the index parameters come after Self.
    std::vector<Param> params(indices.begin(), indices.end());
    auto* sig = arena.make<Signature>();
    // A setter takes the new value as a trailing value parameter named Value; a getter returns the
    // property type instead.
    if (setter) {
        Param value;
        value.name = "Value";
        value.type = type;
        value.mode = ast::ParamMode::Value;
        params.push_back(value);
    } else {
        sig->result = type;
    }
    std::span<Param> stored = arena.copy(params);
    layoutSignature(*sig, stored, true);
    return sig;
}

}  // namespace shutterhand::pascal

/*
 * Reads a token span by recursive descent into AST nodes made in the arena. program reads the
 * heading and the uses clause, then block reads the declarations and the compound body.
 * declarations hands each section to constSection, typeSection, varSection or routine, and these
 * call type for type expressions. Errors go to diag_, and the parser skips tokens to a semicolon,
 * keyword or end, so that the text after a mistake is still read. The host entry points read a
 * lone heading, type or parameter list that must run to the end of the tokens.
 */
#include "pascal/parser_impl.h"

#include "pascal/small_vector.h"

namespace shutterhand::pascal::parsing {

// ================= program and declarations =================

Program* Parser::program()
{
    Program* prog = arena_.make<Program>();
    if (accept(Tok::KwProgram)) {
        prog->name = expectIdent();
        // Program parameters such as input and output are skipped without being recorded; skipping
        // also stops at ';' or the end, so a missing ')' cannot swallow the whole program.
        if (accept(Tok::LParen)) {  // "program Name(input, output);" as old programs write it
            while (!at(Tok::RParen) && !at(Tok::Eof) && !at(Tok::Semicolon))
                take();
            expect(Tok::RParen);
        }
        if (!expect(Tok::Semicolon))
            skipToSemicolon();
    }
    if (accept(Tok::KwUses)) {
        // Units are not separate here: every standard routine is always available, so the clause is
        // read and its names ignored.
        do {
            expectIdent();
        } while (accept(Tok::Comma));
        if (!expect(Tok::Semicolon))
            skipToSemicolon();
    }
    // true marks the main block, where a late uses clause gets its own message.
    prog->block = block(true);
    prog->endPos = cur().pos;
    if (!at(Tok::Dot)) {
        expected("'.'");
    } else {
        take();
    }
    // Text after the final dot is reported only when reported_ is not set.
    if (!at(Tok::Eof) && !reported_)
        errorHere("Unexpected text after the end of the program");
    return prog;
}

Block* Parser::block(bool isMain)
{
    Block* b = arena_.make<Block>();
    std::vector<Decl> decls;
    declarations(decls, isMain);
    b->decls = arena_.copy(decls);
    if (!at(Tok::KwBegin)) {
        expected("'begin'");
        // Skip to the next "begin" or the end, so that the body can still be read.
        while (!at(Tok::KwBegin) && !at(Tok::Eof) && !at(Tok::Dot))
            take();
    }
    b->body = compound();
    return b;
}

void Parser::declarations(std::vector<Decl>& decls, bool isMain)
{
    for (;;) {
        // Sections may come in any order and repeat; the loop ends at begin, at the end of the
        // tokens, or once diagnostics are full.
        switch (kind()) {
        case Tok::KwConst:
            take();
            constSection(decls);
            break;
        case Tok::KwType:
            take();
            typeSection(decls);
            break;
        case Tok::KwVar:
            take();
            varSection(decls);
            break;
        case Tok::KwProcedure:
        case Tok::KwFunction: {
            // routine(true) also reads the body; a heading that failed gives null and adds no
            // declaration.
            RoutineDecl* r = routine(true);
            if (r != nullptr) {
                Decl d;
                d.kind = DeclKind::Routine;
                d.routine = r;
                decls.push_back(d);
            }
            break;
        }
        case Tok::KwBegin:
        case Tok::Eof:
            return;
        case Tok::KwUses:
            // In the main block a uses clause here gets its own message and is skipped; in a
            // nested block it is treated like any other unexpected token.
            if (isMain) {
                errorHere("'uses' must come before the declarations");
                skipToSemicolon();
                break;
            }
            [[fallthrough]];
        default:
            // Example: a stray 'x := 1;' before begin gives one error, then x, :=, 1 and ; are
            // skipped up to the next begin or section keyword.
            expected("'begin'");
            // Skip ahead to something a declaration part or a block can start with.
            while (!at(Tok::Eof) && !at(Tok::KwBegin) && !at(Tok::KwConst) && !at(Tok::KwType) && !at(Tok::KwVar)
                   && !at(Tok::KwProcedure) && !at(Tok::KwFunction))
                take();
            break;
        }
        // Stops once diagnostics are full, so a long run of bad text cannot keep producing errors.
        if (diag_.full())
            return;
    }
}

void Parser::skipToSemicolon()
{
    // Stops before begin and end, so recovery inside a declaration never eats the start or end of
    // a block; the semicolon is consumed only if it is reached.
    while (!at(Tok::Semicolon) && !at(Tok::Eof) && !at(Tok::KwBegin) && !at(Tok::KwEnd))
        take();
    accept(Tok::Semicolon);
}

void Parser::constSection(std::vector<Decl>& decls)
{
    if (!at(Tok::Ident))
        expected("Identifier");
    // Each identifier after the keyword starts another constant. A missing '=' drops that constant
    // and skips past the next semicolon.
    while (at(Tok::Ident)) {
        ConstDecl* c = arena_.make<ConstDecl>();
        c->name = expectIdent();
        if (accept(Tok::Colon))
            c->type = type();
        if (!expect(Tok::Eq)) {
            skipToSemicolon();
            continue;
        }
        // A typed constant is read with constValue, an untyped one as a full expression.
        c->value = c->type != nullptr ? constValue() : expression();
        if (!expect(Tok::Semicolon))
            skipToSemicolon();
        Decl d;
        d.kind = DeclKind::Const;
        d.constDecl = c;
        decls.push_back(d);
    }
}

void Parser::typeSection(std::vector<Decl>& decls)
{
    if (!at(Tok::Ident))
        expected("Identifier");
    while (at(Tok::Ident)) {
        TypeDecl* t = arena_.make<TypeDecl>();
        t->name = expectIdent();
        if (!expect(Tok::Eq)) {
            skipToSemicolon();
            continue;
        }
        if (at(Tok::KwType))  // "type X = type Integer" declares a distinct copy; here it is an alias
            take();
        t->type = type();
        if (!expect(Tok::Semicolon))
            skipToSemicolon();
        Decl d;
        d.kind = DeclKind::Type;
        d.typeDecl = t;
        decls.push_back(d);
    }
}

void Parser::varSection(std::vector<Decl>& decls)
{
    if (!at(Tok::Ident))
        expected("Identifier");
    while (at(Tok::Ident)) {
        VarDecl* v = arena_.make<VarDecl>();
        // All names in 'a, b: Integer' share one VarDecl and one type, and an initialiser after
        // '=' belongs to the whole group.
        std::vector<Ident> names;
        names.push_back(expectIdent());
        while (accept(Tok::Comma))
            names.push_back(expectIdent());
        v->names = arena_.copy(names);
        if (!expect(Tok::Colon)) {
            skipToSemicolon();
            continue;
        }
        v->type = type();
        if (accept(Tok::Eq))
            v->init = expression();
        if (!expect(Tok::Semicolon))
            skipToSemicolon();
        Decl d;
        d.kind = DeclKind::Var;
        d.varDecl = v;
        decls.push_back(d);
    }
}

RoutineDecl* Parser::heading()
{
    RoutineDecl* r = arena_.make<RoutineDecl>();
    // Constructor and destructor headings are accepted here, though declarations only calls
    // routine on procedure or function.
    r->pos = cur().pos;
    switch (kind()) {
    case Tok::KwProcedure:
        r->kind = RoutineKind::Procedure;
        break;
    case Tok::KwFunction:
        r->kind = RoutineKind::Function;
        break;
    case Tok::KwConstructor:
        r->kind = RoutineKind::Constructor;
        break;
    case Tok::KwDestructor:
        r->kind = RoutineKind::Destructor;
        break;
    default:
        expected("'procedure' or 'function'");
        return nullptr;
    }
    take();
    r->name = expectIdent();
    // A heading with an empty name is dropped and null is returned.
    if (r->name.name.empty())
        return nullptr;
    if (at(Tok::LParen))
        r->params = parameters();
    // Only a function reads a result type; without a colon, result stays unset.
    if (r->kind == RoutineKind::Function) {
        if (expect(Tok::Colon))
            r->result = type();
    }
    return r;
}

std::span<ParamGroup> Parser::parameters()
{
    expect(Tok::LParen);
    std::vector<ParamGroup> groups;
    // Empty parentheses '()' give an empty list.
    if (accept(Tok::RParen))
        return {};
    for (;;) {
        ParamGroup g{};
        g.mode = ParamMode::Value;
        // 'out' is not a keyword. It is taken as a mode only when it is an identifier spelled
        // o-u-t in any case (each letter folded with | 0x20) and followed by another identifier.
        // Example: 'out x: Integer' gives mode Out and name x, while 'out: Integer' declares a
        // parameter named out.
        if (accept(Tok::KwVar))
            g.mode = ParamMode::Var;
        else if (accept(Tok::KwConst))
            g.mode = ParamMode::Const;
        else if (at(Tok::Ident) && peekTok().kind == Tok::Ident && cur().text.size() == 3
                 && (cur().text[0] | 0x20) == 'o' && (cur().text[1] | 0x20) == 'u' && (cur().text[2] | 0x20) == 't') {
            take();
            g.mode = ParamMode::Out;
        }
        std::vector<Ident> names;
        names.push_back(expectIdent());
        while (accept(Tok::Comma))
            names.push_back(expectIdent());
        g.names = arena_.copy(names);
        // A default value after '=' is read only when a type is given.
        if (accept(Tok::Colon)) {
            g.type = type();
            if (accept(Tok::Eq))
                g.defaultValue = expression();
        }
        groups.push_back(g);
        if (accept(Tok::Semicolon))
            continue;
        // Without ')', tokens are skipped to ')', ';', begin or the end, so the directives or body
        // after the list can still be read.
        if (!expect(Tok::RParen)) {
            while (!at(Tok::RParen) && !at(Tok::Eof) && !at(Tok::Semicolon) && !at(Tok::KwBegin))
                take();
            accept(Tok::RParen);
        }
        break;
    }
    return arena_.copy(groups);
}

RoutineDecl* Parser::routine(bool withBody)
{
    RoutineDecl* r = heading();
    if (r == nullptr) {
        skipToSemicolon();
        return nullptr;
    }
    if (!expect(Tok::Semicolon))
        skipToSemicolon();
    // Directives.
    while (at(Tok::Ident)) {
        // Directive names are compared in lower case; any other identifier ends the list.
        std::string lower;
        for (char c : cur().text)
            lower += static_cast<char>(c | 0x20);
        if (lower == "forward") {
            r->isForward = true;
        } else if (lower == "overload" || lower == "stdcall" || lower == "register" || lower == "cdecl"
                   || lower == "inline") {
            // Calling conventions mean nothing to the engine; overloads are reported by the checker
            // as duplicates.
        } else {
            break;
        }
        take();
        if (!expect(Tok::Semicolon))
            skipToSemicolon();
    }
    // A forward declaration, or a call that reads no body, stops after the directives.
    if (r->isForward || !withBody)
        return r;
    {
        // When guard.ok is false, the body is skipped by counting begin, case, try and record
        // against end. Example: 'begin case x of 1: ; end end;' counts up to 2 and back to 0 at
        // the second end, which is consumed along with the semicolon after it.
        DepthGuard guard(*this, 8);
        if (!guard.ok) {
            // Skip the routine without descending further.
            int level = 0;
            while (!at(Tok::Eof)) {
                if (at(Tok::KwBegin) || at(Tok::KwCase) || at(Tok::KwTry) || at(Tok::KwRecord))
                    ++level;
                if (at(Tok::KwEnd) && --level <= 0) {
                    take();
                    break;
                }
                take();
            }
            accept(Tok::Semicolon);
            return r;
        }
        r->body = block(false);
    }
    // The body's final end must be followed by a semicolon.
    if (!expect(Tok::Semicolon))
        skipToSemicolon();
    return r;
}

// ================= types =================

TypeExpr* Parser::type()
{
    // When guard.ok is false, a named type with an empty name is returned without reading further.
    DepthGuard guard(*this);
    SourcePos p = cur().pos;
    if (!guard.ok) {
        auto* t = typeNode<NamedTypeExpr>(TypeExprKind::Named, p);
        t->name = "";
        return t;
    }
    // packed is accepted and ignored.
    accept(Tok::KwPacked);
    switch (kind()) {
    case Tok::KwString: {
        take();
        auto* t = typeNode<TypeExpr>(TypeExprKind::String, p);
        // A length after string is reported, but the bracketed expression is still read so that
        // parsing goes on after it.
        if (at(Tok::LBracket)) {
            errorHere("Short strings with a length are not supported; use string");
            take();
            expression();
            expect(Tok::RBracket);
        }
        return t;
    }
    case Tok::LParen: {
        take();
        std::vector<Ident> values;
        values.push_back(expectIdent());
        while (accept(Tok::Comma))
            values.push_back(expectIdent());
        expect(Tok::RParen);
        auto* t = typeNode<EnumTypeExpr>(TypeExprKind::Enum, p);
        t->values = arena_.copy(values);
        return t;
    }
    case Tok::KwSet: {
        take();
        expect(Tok::KwOf);
        auto* t = typeNode<SetTypeExpr>(TypeExprKind::Set, p);
        t->element = type();
        return t;
    }
    case Tok::KwArray:
        return arrayType();
    case Tok::KwRecord:
        return recordType();
    case Tok::Ident:
        // An identifier followed by '..' begins a subrange with named bounds, such as 'Low..High',
        // so it falls through to the subrange code below.
        if (peekTok().kind != Tok::DotDot) {
            auto* t = typeNode<NamedTypeExpr>(TypeExprKind::Named, p);
            t->name = take().text;
            return t;
        }
        break;
    case Tok::KwClass:
    case Tok::KwProcedure:
    case Tok::KwFunction:
    case Tok::Caret:
        // These types get one error and a named type with an empty name. The tokens up to the
        // semicolon are skipped, and the semicolon is left for the caller.
        errorHere("Declaring " + describe(cur()) + " types is not supported in scripts");
        {
            auto* t = typeNode<NamedTypeExpr>(TypeExprKind::Named, p);
            t->name = "";
            // Skip the rest of the declaration.
            while (!at(Tok::Semicolon) && !at(Tok::Eof))
                take();
            return t;
        }
    default:
        break;
    }
    // A subrange "low..high" of constant expressions; its bounds hold no comparison, so they are read
    // from the adding operators up (level 1).
    auto* t = typeNode<SubrangeTypeExpr>(TypeExprKind::Subrange, p);
    // When expect finds no '..', a single bound becomes a subrange whose high equals its low.
    t->low = binary(1);
    if (!expect(Tok::DotDot)) {
        t->high = t->low;
        return t;
    }
    t->high = binary(1);
    return t;
}

TypeExpr* Parser::arrayType()
{
    SourcePos p = take().pos;
    auto* t = typeNode<ArrayTypeExpr>(TypeExprKind::Array, p);
    // Without brackets the indices stay empty; only then is 'of const' read as array of const.
    if (accept(Tok::LBracket)) {
        std::vector<TypeExpr*> indices;
        indices.push_back(type());
        while (accept(Tok::Comma))
            indices.push_back(type());
        expect(Tok::RBracket);
        t->indices = arena_.copy(indices);
    }
    expect(Tok::KwOf);
    if (at(Tok::KwConst) && t->indices.empty()) {
        take();
        return typeNode<TypeExpr>(TypeExprKind::ArrayOfConst, p);
    }
    t->element = type();
    return t;
}

TypeExpr* Parser::recordType()
{
    SourcePos p = take().pos;
    auto* t = typeNode<RecordTypeExpr>(TypeExprKind::Record, p);
    std::vector<FieldGroup> fields;
    // The semicolon after the last field may be left out before end.
    while (at(Tok::Ident)) {
        FieldGroup g{};
        std::vector<Ident> names;
        names.push_back(expectIdent());
        while (accept(Tok::Comma))
            names.push_back(expectIdent());
        g.names = arena_.copy(names);
        if (expect(Tok::Colon))
            g.type = type();
        fields.push_back(g);
        if (!accept(Tok::Semicolon))
            break;
    }
    if (at(Tok::KwCase)) {
        errorHere("Variant records are not supported");
        // The variant part is skipped up to the next end token.
        while (!at(Tok::KwEnd) && !at(Tok::Eof))
            take();
    }
    expect(Tok::KwEnd);
    t->fields = arena_.copy(fields);
    return t;
}

// ================= texts given by the host =================

RoutineDecl* Parser::headingText()
{
    RoutineDecl* r = heading();
    if (r == nullptr)
        return nullptr;
    // A trailing semicolon is allowed; anything else before the end of the tokens is an error.
    accept(Tok::Semicolon);
    if (!at(Tok::Eof)) {
        errorHere("End of declaration expected but " + describe(cur()) + " found");
        return nullptr;
    }
    // Any counted error, even one recovered from, makes the result null.
    return diag_.errorCount() == 0 ? r : nullptr;
}

TypeExpr* Parser::typeText()
{
    TypeExpr* t = type();
    accept(Tok::Semicolon);
    if (!at(Tok::Eof)) {
        errorHere("End of type expected but " + describe(cur()) + " found");
        return nullptr;
    }
    return diag_.errorCount() == 0 ? t : nullptr;
}

bool Parser::parameterText(std::span<ParamGroup>& out)
{
    // Reuse the parameter list reader by pretending the parentheses were there.
    std::vector<ParamGroup> groups;
    // Unlike parameters, this loop reads no parentheses, no 'out' mode and no default values;
    // groups are separated by semicolons.
    for (;;) {
        ParamGroup g{};
        g.mode = ParamMode::Value;
        if (accept(Tok::KwVar))
            g.mode = ParamMode::Var;
        else if (accept(Tok::KwConst))
            g.mode = ParamMode::Const;
        std::vector<Ident> names;
        names.push_back(expectIdent());
        while (accept(Tok::Comma))
            names.push_back(expectIdent());
        g.names = arena_.copy(names);
        if (expect(Tok::Colon))
            g.type = type();
        groups.push_back(g);
        if (!accept(Tok::Semicolon))
            break;
    }
    if (!at(Tok::Eof))
        errorHere("End of parameters expected but " + describe(cur()) + " found");
    // out is set even when errors were found; the return value tells whether it can be used.
    out = arena_.copy(groups);
    return diag_.errorCount() == 0;
}

}  // namespace shutterhand::pascal::parsing

namespace shutterhand::pascal {

using parsing::Parser;
using namespace ast;

// Each entry point builds a Parser for this one call; the nodes it makes live in the caller's
// arena.
Program* parseProgram(std::span<const Token> tokens, Arena& arena, Diagnostics& diagnostics)
{
    return Parser(tokens, arena, diagnostics).program();
}

RoutineDecl* parseRoutineHeading(std::span<const Token> tokens, Arena& arena, Diagnostics& diagnostics)
{
    return Parser(tokens, arena, diagnostics).headingText();
}

TypeExpr* parseTypeText(std::span<const Token> tokens, Arena& arena, Diagnostics& diagnostics)
{
    return Parser(tokens, arena, diagnostics).typeText();
}

bool parseParameterText(std::span<const Token> tokens, Arena& arena, Diagnostics& diagnostics,
                        std::span<ParamGroup>& out)
{
    return Parser(tokens, arena, diagnostics).parameterText(out);
}

}  // namespace shutterhand::pascal

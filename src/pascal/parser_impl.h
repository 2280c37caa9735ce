/*
 * Declares the parser class whose members the expression, statement and declaration source files
 * implement. The parser reads a fixed span of tokens through the cursor `pos_` and allocates every
 * node in the shared arena. It sends every message to the shared diagnostics. `take`, `accept` and
 * `peekTok` never move or look past the last token, so parsing at the end keeps seeing that token.
 * Nesting is counted in `depth_` by `DepthGuard` and by `Chain` (defined with the expression
 * code). Both refuse to go deeper than `kMaxNesting`. Error reporting skips repeats at one
 * position and falls silent once nesting has overflowed.
 */
#pragma once

// The parser's internal class, shared by its source files (declarations and types, statements,
// expressions).

#include "pascal/parser.h"

#include <string>
#include <vector>

// The parser works in ast's names throughout, hence its own namespace.
namespace shutterhand::pascal::parsing {

using namespace ast;

// Deeper nesting than this is refused, so that no input can exhaust the native stack of the later
// phases, which walk the tree recursively.
constexpr int kMaxNesting = 400;

class Parser {
public:
    Parser(std::span<const Token> tokens, Arena& arena, Diagnostics& diagnostics)
        : toks_(tokens)
        , arena_(arena)
        , diag_(diagnostics)
    { }

    Program* program();
    RoutineDecl* headingText();
    TypeExpr* typeText();
    bool parameterText(std::span<ParamGroup>& out);

private:
    // ---- token access ----
    const Token& cur() const { return toks_[pos_]; }
    // An index past the end yields the last token. For example, with `pos_` on the last token,
    // `peekTok()` returns that same token. This needs at least one token.
    const Token& peekTok(std::size_t ahead = 1) const
    {
        std::size_t i = pos_ + ahead;
        return i < toks_.size() ? toks_[i] : toks_.back();
    }
    Tok kind() const { return cur().kind; }
    bool at(Tok k) const { return cur().kind == k; }
    // Returns the current token but stays on the last one, so `pos_` always indexes a real token,
    // even when a caller keeps taking at the end.
    const Token& take()
    {
        const Token& t = toks_[pos_];
        if (pos_ + 1 < toks_.size())
            ++pos_;
        return t;
    }
    bool accept(Tok k)
    {
        if (!at(k))
            return false;
        take();
        return true;
    }

    std::string describe(const Token& t) const
    {
        switch (t.kind) {
        case Tok::Ident:
            return "identifier " + quoted(t.text);
        case Tok::IntLit:
        case Tok::RealLit:
            return "number";
        default:
            return std::string(tokenName(t.kind));
        }
    }

    // Reports an error at the current token unless one was already reported there.
    void errorHere(const std::string& text)
    {
        // After "nested too deeply" the parser skips what it cannot descend into; the messages that
        // follow would only be echoes.
        if (tooDeep_)
            return;
        const Token& t = cur();
        // `reported_` tells a real earlier error apart from the default `lastError_`. A second
        // message at the same row and column is dropped; for example, when `expect` has already
        // complained at a token, a later "Expression expected" there is not shown.
        if (reported_ && t.pos.row == lastError_.row && t.pos.col == lastError_.col)
            return;
        reported_ = true;
        lastError_ = t.pos;
        diag_.error(t.pos, text);
    }

    void expected(std::string_view what)
    {
        errorHere(std::string(what) + " expected but " + describe(cur()) + " found");
    }

    // On a mismatch nothing is consumed, so the caller carries on at the same token and the next
    // complaint there is suppressed.
    bool expect(Tok k)
    {
        if (accept(k))
            return true;
        expected(tokenName(k));
        return false;
    }

    // When no identifier is present, the result still carries the current position but keeps an
    // unset name, and no token is consumed.
    Ident expectIdent()
    {
        Ident id;
        id.pos = cur().pos;
        if (at(Tok::Ident)) {
            id.name = take().text;
        } else {
            expected("Identifier");
        }
        return id;
    }

    // Expression, statement and type nodes are all made by the arena; only the kind and position
    // are set here, and callers fill the rest.
    template <typename T> T* node(ExprKind k, SourcePos p)
    {
        T* n = arena_.make<T>();
        n->kind = k;
        n->pos = p;
        return n;
    }
    template <typename T> T* stmt(StmtKind k, SourcePos p)
    {
        T* n = arena_.make<T>();
        n->kind = k;
        n->pos = p;
        return n;
    }
    template <typename T> T* typeNode(TypeExprKind k, SourcePos p)
    {
        T* n = arena_.make<T>();
        n->kind = k;
        n->pos = p;
        return n;
    }

    struct Chain;
    // Adds `amount` to `depth_` when built and takes it off again when destroyed, even when it
    // refused. For example, at depth 400 one more level makes 401, so `ok` turns false. The
    // message is given only once per parse, because `tooDeep_` stays set.
    struct DepthGuard {
        Parser& p;
        bool ok;
        explicit DepthGuard(Parser& parser, int amount = 1)
            : p(parser)
            , ok(true)
            , added(amount)
        {
            p.depth_ += amount;
            if (p.depth_ > kMaxNesting) {
                ok = false;
                if (!p.tooDeep_) {
                    p.tooDeep_ = true;
                    p.diag_.error(p.cur().pos, "Expression or statement nested too deeply");
                }
            }
        }
        ~DepthGuard() { p.depth_ -= added; }
        // Kept so that the destructor undoes exactly what the constructor added.
        int added;
    };

    // ---- declarations ----
    Block* block(bool isMain);
    void declarations(std::vector<Decl>& decls, bool isMain);
    void constSection(std::vector<Decl>& decls);
    void typeSection(std::vector<Decl>& decls);
    void varSection(std::vector<Decl>& decls);
    RoutineDecl* routine(bool withBody);
    RoutineDecl* heading();
    std::span<ParamGroup> parameters();
    void skipToSemicolon();

    // ---- types ----
    TypeExpr* type();
    TypeExpr* recordType();
    TypeExpr* arrayType();

    // ---- statements ----
    CompoundStmt* compound();
    std::span<Stmt*> statementList(std::initializer_list<Tok> terminators);
    Stmt* statement();
    Stmt* ifStatement();
    Stmt* caseStatement();
    Stmt* forStatement();
    Stmt* whileStatement();
    Stmt* repeatStatement();
    Stmt* tryStatement();
    Stmt* raiseStatement();
    Stmt* withStatement();
    bool canStartStatement(Tok k) const;

    // ---- expressions ----
    Expr* expression();
    Expr* binary(int minLevel);
    Expr* factor();
    Expr* designator(Expr* base);
    std::span<Expr*> expressionList(Tok closing);
    Expr* errorExpr();
    Expr* constValue();
    bool startsConstList() const;

    std::span<const Token> toks_;
    Arena& arena_;
    Diagnostics& diag_;
    std::size_t pos_ = 0;
    // The current nesting: the sum over the live `DepthGuard` and `Chain` objects.
    int depth_ = 0;
    // Set on the first overflow and never cleared; it also silences `errorHere`.
    bool tooDeep_ = false;
    bool reported_ = false;
    SourcePos lastError_;
};

}  // namespace shutterhand::pascal::parsing

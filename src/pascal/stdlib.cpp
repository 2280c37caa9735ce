/*
 * Builds the predefined "System" declarations once and shares them. These are type aliases of the
 * built-in types, constants, intrinsics, a few enumeration and set types given as source text, the
 * standard classes and the tables of native routines. The whole set is made by the `Library`
 * constructor the first time `standardScope` or `standardClasses` is called. Any error collected
 * while building it becomes an exception, so the library never appears half built.
 */
#include "pascal/stdlib.h"

#include "pascal/builtins.h"
#include "pascal/declaration_set.h"
#include "pascal/typed_tree.h"

#include <limits>
#include <stdexcept>

namespace shutterhand::pascal {

namespace {

struct Library {
    DeclarationSet set{"System", {}};
    StandardClasses classes{};

    Library()
    {
        const BuiltinTypes& bt = builtinTypes();
        struct Alias {
            const char* name;
            const Type* type;
        };
        // Several names share one type. Integer and LongInt are both `integerType`, and Real is
        // the same type as Double.
        const Alias aliases[] = {
            {"Integer", bt.integerType},   {"LongInt", bt.integerType},   {"NativeInt", bt.int64Type},
            {"Cardinal", bt.cardinalType}, {"LongWord", bt.cardinalType}, {"DWord", bt.cardinalType},
            {"Byte", bt.byteType},         {"ShortInt", bt.shortIntType}, {"Word", bt.wordType},
            {"SmallInt", bt.smallIntType}, {"Int64", bt.int64Type},       {"Boolean", bt.booleanType},
            {"Char", bt.charType},         {"AnsiChar", bt.charType},     {"AnsiString", bt.stringType},
            {"Single", bt.singleType},     {"Double", bt.doubleType},     {"Extended", bt.extendedType},
            {"Real", bt.doubleType},       {"Currency", bt.currencyType}, {"TDateTime", bt.dateTimeType},
        };
        for (const Alias& a : aliases)
            set.addTypeAlias(a.name, a.type);

        // Each constant stores its value in `ConstValue.i`, and the type given decides how the
        // value is read. True is 1 and False is 0.
        auto integer = [&](const char* name, int64_t v, const Type* t) {
            ConstValue c;
            c.i = v;
            set.addConstant(name, t, c);
        };
        integer("True", 1, bt.booleanType);
        integer("False", 0, bt.booleanType);
        // 2147483647, the largest 32-bit signed value.
        integer("MaxInt", std::numeric_limits<int32_t>::max(), bt.integerType);
        integer("MaxLongInt", std::numeric_limits<int32_t>::max(), bt.integerType);
        integer("PathDelim", '/', bt.charType);
        // Unlike the others, this constant sets both the character code and its text, though its
        // type is Char.
        ConstValue lineBreak;
        lineBreak.i = '\n';
        lineBreak.s = "\n";
        set.addConstant("sLineBreak", bt.charType, lineBreak);

        struct Named {
            const char* name;
            tt::Intrinsic id;
        };
        const Named intrinsics[] = {
            {"Inc", tt::Intrinsic::Inc},           {"Dec", tt::Intrinsic::Dec},
            {"Ord", tt::Intrinsic::Ord},           {"Chr", tt::Intrinsic::Chr},
            {"Succ", tt::Intrinsic::Succ},         {"Pred", tt::Intrinsic::Pred},
            {"Low", tt::Intrinsic::Low},           {"High", tt::Intrinsic::High},
            {"Length", tt::Intrinsic::Length},     {"SetLength", tt::Intrinsic::SetLength},
            {"Copy", tt::Intrinsic::Copy},         {"Abs", tt::Intrinsic::Abs},
            {"Sqr", tt::Intrinsic::Sqr},           {"Min", tt::Intrinsic::Min},
            {"Max", tt::Intrinsic::Max},           {"Exit", tt::Intrinsic::Exit},
            {"Break", tt::Intrinsic::Break},       {"Continue", tt::Intrinsic::Continue},
            {"Assigned", tt::Intrinsic::Assigned}, {"FreeAndNil", tt::Intrinsic::FreeAndNil},
            {"Include", tt::Intrinsic::Include},   {"Exclude", tt::Intrinsic::Exclude},
            {"Random", tt::Intrinsic::Random},     {"Odd", tt::Intrinsic::Odd},
            {"Concat", tt::Intrinsic::Concat},
        };
        // Each intrinsic is passed as the numeric value of its `tt::Intrinsic` enumerator.
        for (const Named& n : intrinsics)
            set.addIntrinsic(n.name, static_cast<int>(n.id));

        // These types are given as declaration text. TReplaceFlags names TReplaceFlag, which is
        // added just before it.
        set.addType("TReplaceFlag", "(rfReplaceAll, rfIgnoreCase)");
        set.addType("TReplaceFlags", "set of TReplaceFlag");
        set.addType("TFloatFormat", "(ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency)");

        declareStandardClasses(set, classes);

        for (auto table : {stringRoutines(), strUtilsRoutines(), conversionRoutines(), mathRoutines(),
                           dateTimeRoutines(), dateUtilsRoutines(), fileRoutines()}) {
            // Each native entry is declared from its heading text and bound to its function, with
            // a null second field.
            for (const NativeEntry& e : table)
                set.addRoutine(e.heading, Binding{e.fn, nullptr});
        }
        // Only the first collected error is reported. If this throws, the static in `library()`
        // stays uninitialised, so the next call tries to build it again.
        if (!set.errors().empty())
            throw std::logic_error("standard library: " + set.errors().front());
    }
};

const Library& library()
{
    // Built on the first call; C++ makes this initialisation happen only once, even when threads
    // race.
    static const Library lib;
    return lib;
}

}  // namespace

// The returned references point into the static library, which lives until the program ends.
const Scope& standardScope() { return library().set.scope(); }

const StandardClasses& standardClasses() { return library().classes; }

}  // namespace shutterhand::pascal

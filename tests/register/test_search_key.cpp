// The folded search key and the stored form of names, worked out by hand from the Unicode tables:
// what people type on a Spanish keyboard must give the key of the name as it was written.
#include "search_key.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct FoldCase {
    const char* Written;  // as stored
    const char* Typed;    // as a Spanish keyboard types it
    const char* Key;
};

TEST(SearchKey, FoldsWhatPeopleTypeToTheSameKeyAsTheWrittenName)
{
    const std::vector<FoldCase> cases{
        {"Łucja", "lucja", "lucja"},             // a letter with a stroke, no decomposition
        {"Øre", "ore", "ore"},
        {"Straße", "strasse", "strasse"},        // full case folding: ß → ss
        {"STRAẞE", "strasse", "strasse"},        // capital sharp s
        {"Yılmaz", "yilmaz", "yilmaz"},          // dotless i
        {"İpek", "ipek", "ipek"},                // capital I with dot: i + combining dot, dot dropped
        {"Ærø", "aero", "aero"},
        {"Œdipe", "oedipe", "oedipe"},
        {"ﬁona", "fiona", "fiona"},              // the fi ligature, a compatibility form
        {"ＡＢＣ", "abc", "abc"},                // full-width letters
        {"Ǆemal", "dzemal", "dzemal"},           // one letter DŽ: D, Z and a caron
        {"Þór Guðmundsson", "thor gudmundsson", "thor gudmundsson"},
        {"Đorđević", "dordevic", "dordevic"},
        {"  José  PÉREZ ", "jose perez", "jose perez"},
        {"María\u00a0José", "maria jose", "maria jose"},        // no-break space is a blank
        {"Pen\u0303a", "pena", "pena"},                          // decomposed ñ
        {"Ana\u00adBelén", "anabelen", "anabelen"},              // soft hyphen is invisible
        {"ΣΟΦΊΑ", "σοφια", "σοφια"},                             // Greek: case and tonos
        {"李小龙", "李小龙", "李小龙"},
        {"Zoë 😀 O'Brien", "zoe 😀 o'brien", "zoe 😀 o'brien"},
        {"HC-00123", "hc-00123", "hc-00123"},
        {"", "", ""},
    };
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(c.Written);
        EXPECT_EQ(SearchKey(QString::fromUtf8(c.Written)).toStdString(), c.Key);
        EXPECT_EQ(SearchKey(QString::fromUtf8(c.Typed)).toStdString(), c.Key);
    }
}

TEST(SearchKey, DifferentLettersKeepDifferentKeys)
{
    // Folding goes no further than what a reader would call the same letter.
    for (const auto& [a, b] : std::vector<std::pair<const char*, const char*>>{
             {"Ana", "Ama"}, {"Luz", "Lux"}, {"Oe", "O"}, {"th", "t"}, {"ss", "s"}})
        EXPECT_NE(SearchKey(QString::fromUtf8(a)), SearchKey(QString::fromUtf8(b))) << a << " / " << b;
}

TEST(StoredName, TrimsCollapsesBlanksAndComposes)
{
    const std::vector<std::pair<const char*, const char*>> cases{
        {"  Ana   Pen\u0303a ", "Ana Peña"},       // composed: one ñ, U+00F1
        {"\tJose\u0301\n", "José"},
        {"María\u00a0 José", "María José"},
        {"ﬁona", "ﬁona"},                          // compatibility forms are kept as written
        {"Łucja Wiśniewska", "Łucja Wiśniewska"},
        {"   ", ""},
    };
    for (const auto& [given, stored] : cases) {
        SCOPED_TRACE(given);
        EXPECT_EQ(StoredName(QString::fromUtf8(given)).toStdString(), stored);
    }
    EXPECT_EQ(StoredName(QString::fromUtf8("Pen\u0303a")).size(), 4);
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The logic of the file controls that needs no system: the mask, name
// decoding and order, the folder label's shortening and the error texts.
#include <algorithm>
#include <cerrno>

#include <QtTest>

#include "platform/core/errordisplay.h"
#include "platform/core/exceptions.h"
#include "platform/core/filenames.h"
#include "platform/core/ioerror.h"
#include "platform/core/maskmatch.h"
#include "platform/core/pathshorten.h"

// Checks the functions that turn file names, masks, paths and error numbers into what the user
// sees, with no file touched. Names come in as bytes: FileNameKey decodes and folds them for the
// masks, FileNameSortKey turns that key into bytes whose plain order is the sort order, and
// DisplayFileName writes the name readably. The larger sorting tests work out the expected order
// from whole keys and compare SortedFileNames with it. Most other tests are tables of rows, each
// run on its own and independent of the rest.
class TestText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void maskPattern_data();
    void maskPattern();
    void maskPatternCostStaysBounded();
    void splitMask_data();
    void splitMask();
    void maskCountsEveryMatchingPattern();
    void displayName_data();
    void displayName();
    void undecodableBytesStayDistinct();
    void sortOrder();
    void sortKeyIsTheDecomposedFoldedName();
    void sortOrderOfLongSharedPrefixes();
    void sortOrderOfManyNames();
    void shortenPath_data();
    void shortenPath();
    void ioError_data();
    void ioError();
    void ownTexts();
};

void TestText::maskPattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("matches");

    // A ".*" at the end also fits a name without an extension, so "*.*" means every file, and
    // "a.*" below fits "a" as well as "a.txt".
    QTest::newRow("*.* without a dot") << "*.*" << QByteArray("readme") << true;
    QTest::newRow("*.* several dots") << "*.*" << QByteArray("a.b.c") << true;
    QTest::newRow("extension any case") << "*.txt" << QByteArray("NOTES.TXT") << true;
    QTest::newRow("extension not last") << "*.txt" << QByteArray("a.txt.bak") << false;
    QTest::newRow("? one character") << "a?c" << QByteArray("abc") << true;
    QTest::newRow("? not none") << "a?c" << QByteArray("ac") << false;
    QTest::newRow("? not two") << "a?c" << QByteArray("abbc") << false;
    // Characters are counted, not bytes: the two bytes of "é" are one "?", and a byte that can't
    // be decoded is one too.
    QTest::newRow("? one multibyte character") << "?" << QByteArray("\xC3\xA9") << true;
    QTest::newRow("? one undecodable byte") << "?" << QByteArray("\xE9") << true;
    QTest::newRow("?? not one character") << "??" << QByteArray("\xC3\xA9") << false;
    // The pattern is in capitals and the name in small letters, so both sides must be folded,
    // beyond ASCII too.
    QTest::newRow("case of non-ASCII letters")
        << QString::fromUtf8("\xC3\x89T\xC3\x89*") << QByteArray("\xC3\xA9t\xC3\xA9.txt") << true;
    // Brackets and backslashes have no special meaning, unlike in a shell, where "[ab]*" would fit
    // "a1".
    QTest::newRow("[ stands for itself") << "[ab]*" << QByteArray("a1") << false;
    QTest::newRow("[ literal match") << "[ab]*" << QByteArray("[ab]x") << true;
    QTest::newRow("backslash literal") << "a\\b" << QByteArray("a\\b") << true;
    QTest::newRow("blank kept in pattern") << " a" << QByteArray("a") << false;
    QTest::newRow("blank inside") << "a b*" << QByteArray("a b.txt") << true;
    QTest::newRow("empty pattern") << "" << QByteArray("a") << false;
    QTest::newRow("* anything") << "*" << QByteArray("any thing") << true;
    QTest::newRow("** anything") << "**" << QByteArray("x") << true;
    QTest::newRow("a.* no dot") << "a.*" << QByteArray("a") << true;
    QTest::newRow("a.* with extension") << "a.*" << QByteArray("a.txt") << true;
    QTest::newRow("a.* other name") << "a.*" << QByteArray("ab") << false;
    // Leaving out the ".*" would leave an empty pattern here, and that does not fit "a"; so the
    // name needs its dot.
    QTest::newRow(".* no dot") << ".*" << QByteArray("a") << false;
    QTest::newRow("*. needs its dot") << "*." << QByteArray("a") << false;
    QTest::newRow("*. with dot") << "*." << QByteArray("a.") << true;
    QTest::newRow("* at the start, empty run") << "*x" << QByteArray("x") << true;
    QTest::newRow("* at the end, empty run") << "abc*" << QByteArray("abc") << true;
    // The second star first meets the "b" in the middle, but "Yb" is still to come; it must go on
    // and take "XbY" so that the last "b" ends the name.
    QTest::newRow("star backtracks") << "*a*b" << QByteArray("aXbYb") << true;
    QTest::newRow("star cannot skip the end") << "a*b" << QByteArray("aXbY") << false;
    QTest::newRow("* in the name is a character") << "a?" << QByteArray("a*") << true;
    // 1000 characters against 1000 marks, then 999: a long pattern must be neither cut nor
    // refused, and each mark still needs its character.
    QTest::newRow("long pattern of ?")
        << QString(1000, QLatin1Char('?')) << QByteArray(1000, 'n') << true;
    QTest::newRow("long pattern one short")
        << QString(1000, QLatin1Char('?')) << QByteArray(999, 'n') << false;
}

void TestText::maskPattern()
{
    QFETCH(QString, pattern);
    QFETCH(QByteArray, name);
    QFETCH(bool, matches);
    // Name and pattern meet as keys, so the folding of case is part of what each row checks.
    QCOMPARE(TMaskPattern(pattern).Matches(FileNameKey(name)), matches);
}

// A matcher that backtracks over every star takes longer than the test's
// whole time limit here; the bounded one answers at once.
void TestText::maskPatternCostStaysBounded()
{
    // 31 stars, and a name of 2000 times "a" that lacks only the final "b". Going back to every
    // star would try the countless ways of spreading 30 letters over the name before giving up.
    const QString pattern = QStringLiteral("*a").repeated(30) + QStringLiteral("*b");
    QVERIFY(!TMaskPattern(pattern).Matches(FileNameKey(QByteArray(2000, 'a'))));
    // The same name with a "b" added must match, so the quick answer above can't come from simply
    // giving up on long patterns.
    QVERIFY(TMaskPattern(pattern).Matches(FileNameKey(QByteArray(2000, 'a') + 'b')));
}

void TestText::splitMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("patterns");

    // Nothing is trimmed or dropped, so there is always one pattern more than there are
    // separators: ";" gives two empty ones and an empty mask gives one.
    QTest::newRow("one") << "*.*" << QStringList { "*.*" };
    QTest::newRow("two") << "*.c;*.h" << QStringList { "*.c", "*.h" };
    QTest::newRow("empty between") << "a;;b" << QStringList { "a", "", "b" };
    QTest::newRow("blanks kept") << " a ; b" << QStringList { " a ", " b" };
    QTest::newRow("empty mask") << "" << QStringList { "" };
    QTest::newRow("only separator") << ";" << QStringList { "", "" };
}

void TestText::splitMask()
{
    QFETCH(QString, mask);
    QFETCH(QStringList, patterns);
    QCOMPARE(SplitMask(mask), patterns);
}

void TestText::maskCountsEveryMatchingPattern()
{
    // "a.txt" fits "*.txt", "a*" and "*", which makes 3, and the empty pattern adds nothing. The
    // count says how often a listing repeats the name; 0 leaves it out.
    const TFileMask mask(QStringLiteral("*.txt;a*;;*"));
    QCOMPARE(mask.MatchCount(FileNameKey("a.txt")), 3);
    QCOMPARE(mask.MatchCount(FileNameKey("b.txt")), 2);
    QCOMPARE(mask.MatchCount(FileNameKey("b")), 1);
    QCOMPARE(TFileMask(QString()).MatchCount(FileNameKey("b")), 0);
}

void TestText::displayName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QByteArray("notes.txt") << "notes.txt";
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9") << QString::fromUtf8("caf\xC3\xA9");
    QTest::newRow("four-byte character")
        << QByteArray("\xF0\x9F\x98\x80") << QString::fromUtf8("\xF0\x9F\x98\x80");
    // A byte that is not UTF-8 is shown as its hexadecimal value and not as a replacement
    // character, which would make different names look the same.
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xE9") << "caf\\xE9";
    QTest::newRow("newline") << QByteArray("a\nb") << "a\\nb";
    QTest::newRow("tab and return") << QByteArray("a\tb\r") << "a\\tb\\r";
    QTest::newRow("other control") << QByteArray("a\x01") << "a\\x01";
    QTest::newRow("delete") << QByteArray("\x7F") << "\\x7F";
    // The bytes are valid UTF-8 for U+0085, but the character is an invisible control, so each of
    // its bytes is written out.
    QTest::newRow("C1 control") << QByteArray("\xC2\x85") << "\\xC2\\x85";
    // The C1 controls' bounds: U+0080 and U+009F escaped, U+00A0 shown.
    QTest::newRow("U+0080") << QByteArray("a\xC2\x80") << "a\\xC2\\x80";
    QTest::newRow("U+009F") << QByteArray("\xC2\x9F") << "\\xC2\\x9F";
    QTest::newRow("U+00A0") << QByteArray("\xC2\xA0") << QStringLiteral("\u00A0");
    // These two bytes are a longer spelling of "/", which UTF-8 forbids. Decoding them would show
    // a path separator inside a name, so they count as single undecodable bytes, as do the
    // surrogate, the value above U+10FFFF and the cut character in the next rows.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << "\\xC0\\xAF";
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << "\\xED\\xA0\\x80";
    QTest::newRow("beyond Unicode") << QByteArray("\xF4\x90\x80\x80") << "\\xF4\\x90\\x80\\x80";
    QTest::newRow("cut short") << QByteArray("x\xE2\x82") << "x\\xE2\\x82";
    QTest::newRow("marks kept") << QByteArray("-a *?; b") << "-a *?; b";
    // One to one: a typed "\xE9" is not the byte 0xE9.
    QTest::newRow("backslash") << QByteArray("caf\\xE9") << "caf\\\\xE9";
    // Shown as it is, the override would turn the order of the letters after it, and the name
    // would seem to end in something other than ".exe". Such characters are written by their code
    // point, not by their bytes.
    QTest::newRow("right-to-left override")
        << QByteArray("evil\xE2\x80\xAEtxt.exe") << "evil\\u202Etxt.exe";
    QTest::newRow("invisible and bidi controls")
        << QByteArray("a\xE2\x80\x8B\xE2\x80\x8F\xE2\x81\xA6\xE2\x81\xA9\xEF\xBB\xBF")
        << "a\\u200B\\u200F\\u2066\\u2069\\uFEFF";
}

void TestText::displayName()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, text);
    QCOMPARE(DisplayFileName(name), text);
}

void TestText::undecodableBytesStayDistinct()
{
    // A Latin-1 "é" and the UTF-8 one are different files.
    QVERIFY(DecodeFileName("\xE9") != DecodeFileName("\xC3\xA9"));
    // In Latin-1 these would be "É" and "é", but a byte that can't be decoded has no known case,
    // so it is not folded. The UTF-8 pair in the next line does become equal.
    QVERIFY(FileNameKey("\xC9") != FileNameKey("\xE9"));
    QCOMPARE(FileNameKey("\xC3\x89"), FileNameKey("\xC3\xA9"));
}

void TestText::sortOrder()
{
    // Code point order of the folded, decomposed names: "é" comes with "e",
    // its composed and decomposed spellings next to each other, and a byte
    // that is not UTF-8 after every character.
    // Characters of two, three and four bytes keep code point order, and a
    // shorter name sorts before a longer one that begins with it.
    const QList<QByteArray> expected = { "A.TXT", "a.txt", "B.txt", "b.txt", "c", "cc", "ez",
        "e\xCC\x81t\xC3\xA9", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "Zeta", "zeta",
        "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE9x", "\xFFx" };
    QList<QByteArray> reversed = expected;
    std::reverse(reversed.begin(), reversed.end());
    QList<QByteArray> shuffled = { "zeta", "\xFFx", "B.txt", "\xF0\x9F\x98\x80", "\xE9x", "cc",
        "a.txt", "\xC3\xA9t\xC3\xA9", "ez", "c", "\xE2\x82\xAC", "Zeta", "A.TXT", "b.txt",
        "e\xCC\x81t\xC3\xA9", "\xC3\x89t\xC3\xA9" };
    // Two different starting orders must give the same list, so names with equal keys can't just
    // stay as they came.
    QCOMPARE(SortedFileNames(reversed), expected);
    QCOMPARE(SortedFileNames(shuffled), expected);
}

// Characters below U+0300 take their decomposed form from a table; each,
// between others and before a mark, gives the key of the whole name
// folded and normalized at once.
void TestText::sortKeyIsTheDecomposedFoldedName()
{
    // Starts at 1 because a file name can't hold a zero byte.
    for (char32_t c = 1; c < 0x300; ++c) {
        // The second text puts a dot below after the character. Marks below sort before marks
        // above, so for "é" the right form is "e", U+0323, U+0301; looking up each character and
        // joining the results would leave the accent first.
        for (const std::u32string& text :
            { std::u32string { U'x', c, c, U'y' }, std::u32string { c, 0x0323 } }) {
            const QByteArray name = QString::fromUcs4(text.data(), qsizetype(text.size())).toUtf8();
            const std::u32string folded = FileNameKey(name);
            // The expected key is made by Qt from the whole name at once. UTF-8 keeps the order of
            // code points, so keys can be compared byte by byte.
            const QByteArray expected = QString::fromUcs4(folded.data(), qsizetype(folded.size()))
                                            .normalized(QString::NormalizationForm_D)
                                            .toUtf8();
            // Compared by hand so that a failure names the character, which the key alone would
            // not show.
            if (FileNameSortKey(folded) != expected)
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
        }
    }
    // A raw byte between characters keeps its place after every character.
    QCOMPARE(FileNameSortKey(FileNameKey("\xC3\x89\xFF"
                                         "A")),
        QByteArray("e\xCC\x81\xF8\xFF"
                   "a"));
}

// Names that agree in their first 16 key bytes and more, of lengths around
// that, against the order of their whole keys, then bytes.
void TestText::sortOrderOfLongSharedPrefixes()
{
    QList<QByteArray> names;
    // "report-2024-0" has 13 bytes. Filled up to 14, 15 and 16 and given one more letter, its key
    // has 15, 16 and 17 bytes, so the letter that decides falls just before, at and just after the
    // 16-byte mark.
    for (const int length : { 14, 15, 16, 17, 18, 24 }) {
        // The first two stems fold to one key, and so do the last two, while the bytes differ, so
        // every length also has ties to break.
        for (const QByteArray& stem : { QByteArray("report-2024-0"), QByteArray("REPORT-2024-0"),
                 QByteArray("r\xC3\xA9port-2024-0"), QByteArray("re\xCC\x81port-2024-0") }) {
            for (const char last : { 'a', 'B', 'c', '\xFF' }) {
                // The filling counts bytes and never shortens. The decomposed stem already has 15,
                // so lengths 14 and 15 give the same names, and both copies must come out of the
                // sort.
                QByteArray name = stem.leftJustified(length, '9');
                name += last;
                names.append(name);
            }
        }
    }
    QList<QByteArray> expected = names;
    // The plain rule, slow but easy to follow: whole keys first, and the bytes of the names when
    // the keys are equal.
    std::sort(expected.begin(), expected.end(), [](const QByteArray& a, const QByteArray& b) {
        const QByteArray keyA = FileNameSortKey(FileNameKey(a));
        const QByteArray keyB = FileNameSortKey(FileNameKey(b));
        return keyA != keyB ? keyA < keyB : a < b;
    });
    QList<QByteArray> reversed = expected;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(SortedFileNames(names), expected);
    QCOMPARE(SortedFileNames(reversed), expected);
}

// A list long enough to be sorted in parts on several threads and merged:
// the same order as name by name, case twins and equal keys across the
// parts' borders included.
void TestText::sortOrderOfManyNames()
{
    QList<QByteArray> names;
    for (int i = 0; i < 300'000; ++i) {
        // The unsigned product wraps around at 32 bits, which is well defined and scatters the
        // numbers the same way on every run. They stay below 100'003, so 300'000 names must share
        // many of them.
        const int number = int(quint32(i) * 2654435761u % 100'003u);
        // The four stems make two keys, and ".jpg" and ".JPG" fold together, so names with the
        // same number often have equal keys and differ only in their bytes.
        const QByteArray stem = i % 4 == 0 ? "IMG_"
            : i % 4 == 1                   ? "img_"
            : i % 4 == 2                   ? "r\xC3\xA9sum\xC3\xA9 "
                                           : "re\xCC\x81sume\xCC\x81 ";
        names.append(stem + QByteArray::number(number) + (i % 3 ? ".jpg" : ".JPG"));
    }
    QList<QByteArray> expected = names;
    // Each key is made once and kept beside its name, since making it anew in every comparison
    // would be slow for so many. Pairs compare by key and then by name, the order wanted.
    QList<std::pair<QByteArray, QByteArray>> keyed;
    keyed.reserve(names.size());
    for (const QByteArray& name : names)
        keyed.append({ FileNameSortKey(FileNameKey(name)), name });
    std::sort(keyed.begin(), keyed.end());
    for (qsizetype i = 0; i < keyed.size(); ++i)
        expected[i] = keyed[i].second;
    const QList<QByteArray> sorted = SortedFileNames(names);
    QCOMPARE(sorted.size(), expected.size());
    QVERIFY(sorted == expected);
}

void TestText::shortenPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");

    // The width counts characters here, and the path has 11. Leading folders give way to "..." one
    // by one until the text fits: at 10, "/.../a/b/c" just fits; at 9, it has to become
    // "/.../b/c", with 8.
    QTest::newRow("fits") << "/home/a/b/c" << 11 << "/home/a/b/c";
    QTest::newRow("first folder") << "/home/a/b/c" << 10 << "/.../a/b/c";
    QTest::newRow("second folder") << "/home/a/b/c" << 9 << "/.../b/c";
    QTest::newRow("every folder") << "/home/a/b/c" << 7 << "/.../c";
    // "/.../c" needs 6, so at 5 the leading slash goes as well, and at 4 only the name is left.
    // The name itself is never cut, not even for a width of 0.
    QTest::newRow("root dropped") << "/home/a/b/c" << 5 << ".../c";
    QTest::newRow("name alone") << "/home/a/b/c" << 4 << "c";
    QTest::newRow("name too wide") << "/home/a/b/c" << 0 << "c";
    QTest::newRow("root only") << "/" << 0 << "/";
    QTest::newRow("one level") << "/home" << 4 << "home";
    // The path has 7 characters, but "/.../long" has 9 and ".../long" 8, so putting in the dots
    // makes it longer and only the name fits.
    QTest::newRow("ellipsis wider than folder") << "/a/long" << 6 << "long";
}

void TestText::shortenPath()
{
    QFETCH(QString, path);
    QFETCH(int, width);
    QFETCH(QString, text);
    // The measuring is passed in, so the rows depend on no font.
    QCOMPARE(ShortenFolderPath(path, width, [](const QString& s) { return int(s.size()); }), text);
}

void TestText::ioError_data()
{
    QTest::addColumn<int>("systemError");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("ENOENT") << ENOENT << 2 << "File not found";
    QTest::newRow("ENOTDIR") << ENOTDIR << 3 << "Invalid filename";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 3 << "Invalid filename";
    QTest::newRow("ELOOP") << ELOOP << 3 << "Invalid filename";
    QTest::newRow("EMFILE") << EMFILE << 4 << "Too many open files";
    QTest::newRow("ENFILE") << ENFILE << 4 << "Too many open files";
    QTest::newRow("EACCES") << EACCES << 5 << "File access denied";
    QTest::newRow("EPERM") << EPERM << 5 << "File access denied";
    // The code is the program's own number and not the errno; ENETUNREACH further down has the
    // errno 101 and must not read "Disk full".
    QTest::newRow("ENOSPC") << ENOSPC << 101 << "Disk full";
    // All of these mean that the medium or the server can't be reached, and they share the code
    // 21, which ioError also checks against IsDriveNotReadyMessage.
    for (const auto& [name, error] : { std::pair { "EIO", EIO }, { "ENOMEDIUM", ENOMEDIUM },
             { "ENXIO", ENXIO }, { "ENODEV", ENODEV }, { "ESTALE", ESTALE },
             { "ETIMEDOUT", ETIMEDOUT }, { "EHOSTDOWN", EHOSTDOWN }, { "ENOTCONN", ENOTCONN } })
        QTest::newRow(name) << error << 21 << "I/O error 21";
    // An errno without an entry of its own passes through as the code and as the number in the
    // text.
    QTest::newRow("EROFS keeps its number")
        << EROFS << EROFS << QStringLiteral("I/O error %1").arg(EROFS);
    // Unmapped errnos that share a value with one of the program's own texts.
    QTest::newRow("ENETDOWN is 100") << ENETDOWN << 100 << "I/O error 100";
    QTest::newRow("ENETUNREACH is 101") << ENETUNREACH << 101 << "I/O error 101";
    QTest::newRow("EISCONN is 106") << EISCONN << 106 << "I/O error 106";
}

void TestText::ioError()
{
    QFETCH(int, systemError);
    QFETCH(int, code);
    QFETCH(QString, message);
    try {
        RaiseInOutError(systemError);
        QFAIL("no error raised");
    } catch (const EInOutError& error) {
        QCOMPARE(error.ErrorCode(), code);
        QCOMPARE(error.Message(), message);
        // Only a volume that is not ready gets the application's recovery.
        QCOMPARE(IsDriveNotReadyMessage(error.Message()), code == 21);
    }
}

void TestText::ownTexts()
{
    // The same numbers as in the rows for ENETDOWN and EISCONN, but asked for as the program's own
    // codes, so they give their own texts. A number without one, such as 32, gets the general
    // text.
    QCOMPARE(InOutErrorMessage(100), QStringLiteral("Read beyond end of file"));
    QCOMPARE(InOutErrorMessage(106), QStringLiteral("Invalid numeric input"));
    QCOMPARE(InOutErrorMessage(32), QStringLiteral("I/O error 32"));
}

QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"

#pragma once

#include <string>
#include <vector>

// Texts that nest elements around a parser's limit of nesting, and whether
// a parser with that limit reads them: the XML parsers recurse once per
// level, so a deep file would overflow the stack.
struct TestNestingRow
{
    const char* name;
    std::string text;
    bool reads;
};

inline std::string testNested(int depth, const std::string& open, const std::string& close)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

inline std::vector<TestNestingRow> testNestingRows(int limit)
{
    return {
        {"nested to the limit", testNested(limit, "<a>", "</a>"), true},
        {"one level deeper", testNested(limit + 1, "<a>", "</a>"), false},
        {"an empty element one level deeper", testNested(limit, "<a>", "</a>").insert(limit * 3, "<b/>"), false},
        {"far deeper and never closed", testNested(100000, "<a>", ""), false},
        {"a quoted '/>' does not close the tag", testNested(limit + 1, "<a t=\"/>\">", "</a>"), false},
        {"markup inside a comment", "<r><!--" + testNested(limit + 1, "<a>", "</a>") + "--></r>", true},
        {"markup inside character data", "<r><![CDATA[" + testNested(limit + 1, "<a>", "") + "]]></r>", true},
        {"carriage returns between the levels", testNested(limit, "<a>\r\n", "</a>\r"), true},
    };
}

// The named item list: adds of every form, ids, names, lookups, moves,
// removal, sorting, clearing, copies, and failed name copies.
#include "ZRK_Heap.h"
#include "ZRK_List.h"
#include "ZRK_OwnedValues.h"
#include "ZRK_String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

using List = ZRK_List<uint32_t>;

// The values of the list as letters, walked from the head, checked against
// the walk from the tail and the count so that a broken link shows.
std::string Order(const List& list)
{
    std::string forward, backward;
    for (auto* item = list.GetHead(); item; item = item->GetNext())
        forward += static_cast<char>(item->GetValue());
    // Inserting at the front turns the walk from the tail back into head order, so an intact list
    // A, B, C gives "ABC" in both strings. A prev link that skips B gives "AC" here, and the
    // comparison below fails.
    for (auto* item = list.GetTail(); item; item = item->GetPrev())
        backward.insert(0, 1, static_cast<char>(item->GetValue()));
    EXPECT_EQ(forward, backward) << "next and prev links disagree";
    // Compares the walked items with the list's own count, which catches an add or a removal that
    // changes the links but not the number, or the other way round.
    EXPECT_EQ(forward.size(), list.Count());
    // An empty list has no ends to check. A list with a head must also have a tail, so GetTail()
    // is dereferenced without a test of its own.
    if (list.GetHead()) {
        EXPECT_EQ(list.GetHead()->GetPrev(), nullptr);
        EXPECT_EQ(list.GetTail()->GetNext(), nullptr);
    }
    return forward;
}

// Joins the ids from the head with commas and writes "-" for an item that carries ZRK_NO_ID. With
// X added in front of ids 10 and 11 but given no id, the text is "-,10,11".
std::string Ids(const List& list)
{
    std::string ids;
    for (auto* item = list.GetHead(); item; item = item->GetNext())
        ids +=
            (ids.empty() ? "" : ",") + (item->GetId() == ZRK_NO_ID ? std::string("-") : std::to_string(item->GetId()));
    return ids;
}

// Keeps a null name apart from an empty one: null prints as "-", an empty name as nothing. "a,b,-"
// therefore ends in an unnamed item and "a,b," in an item whose name is "".
std::string Names(const List& list)
{
    std::string names;
    for (auto* item = list.GetHead(); item; item = item->GetNext())
        names += (names.empty() ? "" : ",") + std::string(item->GetName() ? item->GetName() : "-");
    return names;
}

// A, B, C named "a", "b", "c" with the ids 1, 2, 3.
void FillABC(List& list)
{
    // The u suffix selects the overload that takes an id by value. Ids given this way leave the
    // list's id counter where it was, and the renaming test relies on that when it expects 0.
    list.AddItemToTail('A', "a", 1u);
    list.AddItemToTail('B', "b", 2u);
    list.AddItemToTail('C', "c", 3u);
}

// Target for lists of pointers. Its field is read again after the items that pointed to it are
// gone, to show that the object itself was left untouched.
struct Record {
    int alive = 1;
};

} // namespace

// Runs each add overload on a fresh list of A and B and compares links, ids, names, the id written
// out and the counter. A new overload needs one more row, with all five expectations filled in.
TEST(List, EveryAddFormPlacesNamesAndNumbersItsItem)
{
    struct Case {
        const char* what;
        std::function<int(List&, uint32_t*)> add; // on A, B (ids 10, 11); counter at 7
        const char* order;
        const char* ids;
        const char* names;
        uint32_t newId; // written by the id-assigning forms, else stays 99 (each add answers 1 when it behaved)
        uint32_t counter;
    } cases[] = {
        {"head", [](List& l, uint32_t*) { return l.AddItemToHead('X'); }, "XAB", "-,10,11", "-,a,b", 99, 7},
        {"head named", [](List& l, uint32_t*) { return l.AddItemToHead('X', "x"); }, "XAB", "-,10,11", "x,a,b", 99, 7},
        {"head new id", [](List& l, uint32_t* id) { return l.AddItemToHead('X', id); }, "XAB", "7,10,11", "-,a,b", 7,
         8},
        {"head given id", [](List& l, uint32_t*) { return l.AddItemToHead('X', 42u); }, "XAB", "42,10,11", "-,a,b", 99,
         7},
        {"tail", [](List& l, uint32_t*) { return l.AddItemToTail('X'); }, "ABX", "10,11,-", "a,b,-", 99, 7},
        {"tail named", [](List& l, uint32_t*) { return l.AddItemToTail('X', "x"); }, "ABX", "10,11,-", "a,b,x", 99, 7},
        {"tail new id", [](List& l, uint32_t* id) { return l.AddItemToTail('X', id); }, "ABX", "10,11,7", "a,b,-", 7,
         8},
        {"tail given id", [](List& l, uint32_t*) { return l.AddItemToTail('X', 42u); }, "ABX", "10,11,42", "a,b,-", 99,
         7},
        {"tail named new id", [](List& l, uint32_t* id) { return l.AddItemToTail('X', "x", id); }, "ABX", "10,11,7",
         "a,b,x", 7, 8},
        {"tail named given id", [](List& l, uint32_t*) { return l.AddItemToTail('X', "x", 42u); }, "ABX", "10,11,42",
         "a,b,x", 99, 7},
        {"tail named item out",
         [](List& l, uint32_t*) {
             // The form with an item out-parameter has to hand back the item it has just linked.
             // Any other pointer turns the result into -1, which fails the comparison with 1 in
             // the loop.
             ZRK_ListItem<uint32_t>* item = nullptr;
             int r = l.AddItemToTail('X', "x", &item);
             return r && item == l.GetTail() ? r : -1;
         },
         "ABX", "10,11,-", "a,b,x", 99, 7},
        {"tail named null item out",
         [](List& l, uint32_t*) { return l.AddItemToTail('X', "x", (ZRK_ListItem<uint32_t>**)nullptr); }, "ABX",
         "10,11,-", "a,b,x", 99, 7},
        {"before tail", [](List& l, uint32_t*) { return l.AddItemBefore('X', l.GetTail()); }, "AXB", "10,-,11", "a,-,b",
         99, 7},
        {"before head", [](List& l, uint32_t*) { return l.AddItemBefore('X', l.GetHead()); }, "XAB", "-,10,11", "-,a,b",
         99, 7},
        {"after head", [](List& l, uint32_t*) { return l.AddItemAfter('X', l.GetHead()); }, "AXB", "10,-,11", "a,-,b",
         99, 7},
        {"after tail", [](List& l, uint32_t*) { return l.AddItemAfter('X', l.GetTail()); }, "ABX", "10,11,-", "a,b,-",
         99, 7},
        {"before null", [](List& l, uint32_t*) { return l.AddItemBefore('X', nullptr) == 0; }, "AB", "10,11", "a,b", 99,
         7},
        {"after null", [](List& l, uint32_t*) { return l.AddItemAfter('X', nullptr) == 0; }, "AB", "10,11", "a,b", 99,
         7},
        {"pos 1 named", [](List& l, uint32_t*) { return l.AddItemByPos('X', 1, "x"); }, "AXB", "10,-,11", "a,x,b", 99,
         7},
        {"pos 1 new id", [](List& l, uint32_t* id) { return l.AddItemByPos('X', 1, id); }, "AXB", "10,7,11", "a,-,b", 7,
         8},
        {"pos 0 new id", [](List& l, uint32_t* id) { return l.AddItemByPos('X', 0, id); }, "XAB", "7,10,11", "-,a,b", 7,
         8},
        {"pos 2 new id", [](List& l, uint32_t* id) { return l.AddItemByPos('X', 2, id); }, "ABX", "10,11,7", "a,b,-", 7,
         8},
        {"pos 2 given id", [](List& l, uint32_t*) { return l.AddItemByPos('X', 2, 42u); }, "ABX", "10,11,42", "a,b,-",
         99, 7},
        {"pos 3 new id", [](List& l, uint32_t* id) { return l.AddItemByPos('X', 3, id) == 0; }, "AB", "10,11", "a,b",
         99, 7},
        {"empty name", [](List& l, uint32_t*) { return l.AddItemToTail('X', ""); }, "ABX", "10,11,-", "a,b,", 99, 7},
    };
    for (const Case& c : cases) {
        // The counter starts at 7 while A and B get 10 and 11 by hand, so the sources of an id can
        // be told apart: 7 was handed out by the list, 42 was given by the caller.
        List list(7);
        list.AddItemToTail('A', "a", 10u);
        list.AddItemToTail('B', "b", 11u);
        // 99 is an id that none of the rows produces, so finding it afterwards proves that the
        // form wrote nothing to the caller's variable.
        uint32_t newId = 99;
        // Rows that expect a refusal compare the add's result with 0 themselves, so 1 is the right
        // answer for every row, refused adds included.
        EXPECT_EQ(c.add(list, &newId), 1) << c.what;
        EXPECT_EQ(Order(list), c.order) << c.what;
        EXPECT_EQ(Ids(list), c.ids) << c.what;
        EXPECT_EQ(Names(list), c.names) << c.what;
        EXPECT_EQ(newId, c.newId) << c.what;
        EXPECT_EQ(list.GetNextItemId(), c.counter) << c.what;
    }
}

// A position may be at most the number of items. On "ABC", 3 is still valid and appends, giving
// "ABCX", while 4 is refused with 0 and leaves the list alone.
TEST(List, AddByPosition)
{
    struct Case {
        const char* start;
        uint32_t pos;
        int result;
        const char* order;
    } cases[] = {
        {"", 0, 1, "X"},       {"", 1, 0, ""},        {"ABC", 0, 1, "XABC"}, {"ABC", 1, 1, "AXBC"},
        {"ABC", 2, 1, "ABXC"}, {"ABC", 3, 1, "ABCX"}, {"ABC", 4, 0, "ABC"},
    };
    for (const Case& c : cases) {
        List list;
        for (const char* p = c.start; *p; ++p)
            list.AddItemToTail(static_cast<uint32_t>(*p));
        EXPECT_EQ(list.AddItemByPos('X', c.pos), c.result) << c.start << " at " << c.pos;
        EXPECT_EQ(Order(list), c.order) << c.start << " at " << c.pos;
    }
    // The first item of a list must become head and tail at once, also when it arrives by position
    // and not through one of the end forms.
    List single;
    single.AddItemByPos('X', 0);
    EXPECT_EQ(single.GetHead(), single.GetTail());
}

TEST(List, IdCounterRunsFromBaseWrapsAndResetsOnClear)
{
    // The constructor argument is both the first id handed out and the base that Clear returns to,
    // so the ids here run 5, 6 and, after Clear, 5 again.
    List five(5);
    uint32_t id = 0;
    ASSERT_EQ(five.AddItemToTail('A', &id), 1);
    EXPECT_EQ(id, 5u);
    five.AddItemToTail('B', &id);
    EXPECT_EQ(id, 6u);
    five.DeleteItem(6u);
    EXPECT_EQ(five.GetNextItemId(), 7u) << "deleting gives no ids back";
    EXPECT_EQ(five.Clear(), 1);
    EXPECT_EQ(five.Count(), 0u);
    five.AddItemToTail('C', &id);
    EXPECT_EQ(id, 5u) << "Clear sets the counter back to the base id";

    List zero;
    zero.AddItemToHead('A', &id);
    EXPECT_EQ(id, 0u);

    List wrap;
    // The highest 32-bit value is still handed out as an id. The increment after it wraps, so the
    // next id is 0 and the add does not fail.
    wrap.SetNextItemId(0xFFFFFFFF);
    wrap.AddItemToTail('A', &id);
    EXPECT_EQ(id, 0xFFFFFFFFu);
    EXPECT_EQ(wrap.GetNextItemId(), 0u);

    List dup;
    dup.AddItemToTail('A', 3u);
    // Puts the counter on an id that A already carries, so the next add hands out 3 a second time.
    // Callers that mix given and assigned ids must keep the two ranges apart themselves.
    dup.SetNextItemId(3);
    dup.AddItemToTail('B', &id);
    EXPECT_EQ(id, 3u) << "ids are not tested for uniqueness";
    uint32_t value = 0;
    ASSERT_EQ(dup.GetItem(3u, &value), 1);
    EXPECT_EQ(value, 'A') << "the item nearer the head wins";
}

TEST(List, LookupsTakeTheFirstExactMatch)
{
    // Five items at positions 0 to 4. A has no id, E has no name, A and B share a name, C differs
    // from them only in case, and D has an empty name.
    List list;
    list.AddItemToTail('A', "dup");
    list.AddItemToTail('B', "dup", 5u);
    list.AddItemToTail('C', "Dup", 6u);
    list.AddItemToTail('D', "", 7u);
    list.AddItemToTail('E', 8u);
    uint32_t value = 0;

    ASSERT_EQ(list.GetItem("dup", &value), 1);
    EXPECT_EQ(value, 'A');
    ASSERT_EQ(list.GetItem("Dup", &value), 1);
    EXPECT_EQ(value, 'C') << "names are case-sensitive";
    // Set to 0 once before the misses, so the single check after them shows that none of these
    // lookups wrote to the variable.
    value = 0;
    // A prefix is not a match: "du" finds neither of the items named "dup".
    EXPECT_EQ(list.GetItem("du", &value), 0);
    EXPECT_EQ(list.GetItem(static_cast<const char*>(nullptr), &value), 0);
    EXPECT_EQ(list.GetItem(99u, &value), 0);
    EXPECT_EQ(value, 0u) << "a miss leaves the out-parameter alone";
    EXPECT_EQ(list.GetListItem(static_cast<const char*>(nullptr)), nullptr);

    EXPECT_EQ(list.GetListItem(""), list.GetListItem(7u)) << "an empty name is an ordinary name for lookups";
    // IsItemValid turns down the empty name although D carries it and GetListItem has just found D
    // by it. It cannot replace a lookup where empty names may occur.
    EXPECT_EQ(list.IsItemValid(""), 0);
    EXPECT_EQ(list.IsItemValid(nullptr), 0);
    EXPECT_EQ(list.IsItemValid("Dup"), 1);
    EXPECT_EQ(list.IsItemValid("DUP"), 0);

    EXPECT_EQ(list.GetItemPos(0xFFFFFFFF), 0u) << "the first item without an id";
    EXPECT_EQ(list.GetItemPos(7u), 3u);
    EXPECT_EQ(list.GetItemPos(99u), ZRK_NO_ID);
    // With an argument, GetNextItemId answers the id of the item behind the one named. Without an
    // argument it answers the counter for new ids. The two overloads have nothing but the name in
    // common.
    EXPECT_EQ(list.GetNextItemId(5u), 6u);
    EXPECT_EQ(list.GetNextItemId(8u), ZRK_NO_ID) << "the last item has no successor";
    EXPECT_EQ(list.GetPrevItemId(6u), 5u);
    // ZRK_NO_ID has three meanings in these calls: there is no neighbour, the neighbour has no id,
    // or the id asked for is not in the list. A caller that must tell them apart has to look at
    // the items.
    EXPECT_EQ(list.GetPrevItemId(5u), ZRK_NO_ID) << "its predecessor has no id";
    EXPECT_EQ(list.GetPrevItemId(99u), ZRK_NO_ID);

    ASSERT_EQ(list.GetItemByPos(4, &value), 1);
    EXPECT_EQ(value, 'E');
    EXPECT_EQ(list.GetItemByPos(5, &value), 0);
    EXPECT_EQ(list.GetListItemByPos(5), nullptr);
    ZRK_ListItem<uint32_t>* item = nullptr;
    // This overload reports a hit as 1 and passes the item through the pointer, while the one
    // above returns the item itself or null.
    ASSERT_EQ(list.GetListItemByPos(1, &item), 1);
    EXPECT_EQ(item->GetValue(), 'B');
    EXPECT_EQ(list.GetListItemByPos(9, &item), 0);
    ASSERT_EQ(list.GetHeadItem(&value), 1);
    EXPECT_EQ(value, 'A');
    ASSERT_EQ(list.GetTailItem(&value), 1);
    EXPECT_EQ(value, 'E');

    List empty;
    // A value that is in no list, so the check below shows that reading the ends of an empty list
    // returns 0 and writes nothing.
    value = 77;
    EXPECT_EQ(empty.GetHeadItem(&value), 0);
    EXPECT_EQ(empty.GetTailItem(&value), 0);
    EXPECT_EQ(value, 77u);
}

TEST(List, NamesReadByIdAndPosition)
{
    List list;
    list.AddItemToTail('A', "alpha", 1u);
    list.AddItemToTail('B', 2u);
    EXPECT_STREQ(list.GetItemNameById(1), "alpha");
    // The list's name getters give "" for an unnamed item and keep null for an item that does not
    // exist. The item's own GetName() is different: it returns null when there is no name.
    EXPECT_STREQ(list.GetItemNameById(2), "") << "an item without a name";
    EXPECT_EQ(list.GetItemNameById(3), nullptr) << "no item";
    EXPECT_STREQ(list.GetItemNameByPos(0), "alpha");
    EXPECT_STREQ(list.GetItemNameByPos(1), "");
    EXPECT_EQ(list.GetItemNameByPos(2), nullptr);

    // The length is the size of the caller's buffer, terminator included. "alpha" needs 6, so 5
    // fails and leaves an empty string, not a shortened name. A missing id also leaves an empty
    // string, and length 0 writes nothing at all.
    struct Case {
        uint32_t id;
        uint32_t length;
        int result;
        const char* text;
    } cases[] = {
        {1, 6, 1, "alpha"}, {1, 5, 0, ""}, {2, 4, 1, ""}, {3, 4, 0, ""}, {1, 0, 0, "xxxxxxx"},
    };
    for (const Case& c : cases) {
        char buffer[8];
        // Filled with x and terminated in the last byte, so an untouched buffer can still be
        // compared as a string and reads as seven x.
        memset(buffer, 'x', sizeof buffer);
        buffer[7] = '\0';
        EXPECT_EQ(list.GetItemName(c.id, buffer, c.length), c.result) << c.id << "/" << c.length;
        EXPECT_STREQ(buffer, c.text) << c.id << "/" << c.length;
        // The byte just behind the given length must still hold its x. With length 0 the text
        // comparison has already covered that byte. Lengths in the table must stay below 7,
        // because index 7 holds the terminator.
        if (c.length > 0) {
            EXPECT_EQ(buffer[c.length], 'x') << "wrote past the given length";
        }
    }
}

// SetItemName finds its item by id, while ChangeItemName, RenameItem and SetItemId go by the
// present name. A null or empty new name is refused and the old one stays. SetItemId accepts an id
// that is already in use, so b and c both end up with 3.
TEST(List, RenamingAndIdsByName)
{
    struct Case {
        const char* what;
        std::function<int(List&)> op;
        int result;
        const char* names;
        const char* ids;
    } cases[] = {
        {"set name", [](List& l) { return l.SetItemName(2, "beta"); }, 1, "a,beta,c", "1,2,3"},
        {"set empty name", [](List& l) { return l.SetItemName(2, ""); }, 0, "a,b,c", "1,2,3"},
        {"set null name", [](List& l) { return l.SetItemName(2, nullptr); }, 0, "a,b,c", "1,2,3"},
        {"set name missing id", [](List& l) { return l.SetItemName(9, "z"); }, 0, "a,b,c", "1,2,3"},
        {"change name", [](List& l) { return l.ChangeItemName("c", "gamma"); }, 1, "a,b,gamma", "1,2,3"},
        {"change missing", [](List& l) { return l.ChangeItemName("C", "gamma"); }, 0, "a,b,c", "1,2,3"},
        {"change to null", [](List& l) { return l.ChangeItemName("c", nullptr); }, 0, "a,b,c", "1,2,3"},
        {"change from null", [](List& l) { return l.ChangeItemName(nullptr, "z"); }, 0, "a,b,c", "1,2,3"},
        {"rename", [](List& l) { return l.RenameItem("a", "alpha"); }, 1, "alpha,b,c", "1,2,3"},
        {"rename to empty", [](List& l) { return l.RenameItem("a", ""); }, 0, "a,b,c", "1,2,3"},
        {"set id", [](List& l) { return l.SetItemId("b", 3); }, 1, "a,b,c", "1,3,3"},
        {"set id missing", [](List& l) { return l.SetItemId("x", 3); }, 0, "a,b,c", "1,2,3"},
        {"set id null", [](List& l) { return l.SetItemId(nullptr, 3); }, 0, "a,b,c", "1,2,3"},
    };
    for (const Case& c : cases) {
        List list;
        FillABC(list);
        EXPECT_EQ(c.op(list), c.result) << c.what;
        EXPECT_EQ(Names(list), c.names) << c.what;
        EXPECT_EQ(Ids(list), c.ids) << c.what;
        // The three ids were given by FillABC, and neither a rename nor SetItemId moves the
        // counter, even when it sets an id above the counter's value.
        EXPECT_EQ(list.GetNextItemId(), 0u) << c.what;
    }
}

// A move answers 0 only when there is no item to move. An item that already stands at the end it
// is sent to counts as moved: A up and C down both return 1 and the order stays "ABC".
TEST(List, MovesKeepIdsNamesAndCount)
{
    struct Case {
        const char* what;
        // Items can be addressed by id, by name or by pointer. A bare nullptr would fit both
        // pointer overloads, so the rows that pass null cast it to the type they mean.
        std::function<int(List&)> move;
        int result;
        const char* order;
    } cases[] = {
        {"A to tail", [](List& l) { return l.MoveItemToTail(1u); }, 1, "BCA"},
        {"C to tail", [](List& l) { return l.MoveItemToTail(3u); }, 1, "ABC"},
        {"b to tail", [](List& l) { return l.MoveItemToTail("b"); }, 1, "ACB"},
        {"C to head", [](List& l) { return l.MoveItemToHead(3u); }, 1, "CAB"},
        {"a to head", [](List& l) { return l.MoveItemToHead("a"); }, 1, "ABC"},
        {"b to head", [](List& l) { return l.MoveItemToHead("b"); }, 1, "BAC"},
        {"B up", [](List& l) { return l.MoveItemUp(2u); }, 1, "BAC"},
        {"c up", [](List& l) { return l.MoveItemUp("c"); }, 1, "ACB"},
        {"A up", [](List& l) { return l.MoveItemUp(1u); }, 1, "ABC"},
        {"tail item up", [](List& l) { return l.MoveItemUp(l.GetTail()); }, 1, "ACB"},
        {"B down", [](List& l) { return l.MoveItemDown(2u); }, 1, "ACB"},
        {"a down", [](List& l) { return l.MoveItemDown("a"); }, 1, "BAC"},
        {"C down", [](List& l) { return l.MoveItemDown(3u); }, 1, "ABC"},
        {"missing id down", [](List& l) { return l.MoveItemDown(9u); }, 0, "ABC"},
        {"missing id up", [](List& l) { return l.MoveItemUp(9u); }, 0, "ABC"},
        {"missing name to tail", [](List& l) { return l.MoveItemToTail("B"); }, 0, "ABC"},
        {"missing id to head", [](List& l) { return l.MoveItemToHead(9u); }, 0, "ABC"},
        {"null item up", [](List& l) { return l.MoveItemUp(static_cast<ZRK_ListItem<uint32_t>*>(nullptr)); }, 0, "ABC"},
        {"null name down", [](List& l) { return l.MoveItemDown(static_cast<const char*>(nullptr)); }, 0, "ABC"},
    };
    for (const Case& c : cases) {
        List list;
        FillABC(list);
        EXPECT_EQ(c.move(list), c.result) << c.what;
        EXPECT_EQ(Order(list), c.order) << c.what;
        // The std::string on the right makes this a comparison of text. Two plain char pointers
        // would be compared by address.
        EXPECT_EQ(list.GetItemNameById(1), std::string("a")) << c.what;
        EXPECT_EQ(list.GetItemNameById(3), std::string("c")) << c.what;
    }
    // With two items the moved head and its only neighbour trade places, so both ends of the list
    // change in one move.
    List two;
    two.AddItemToTail('A', 1u);
    two.AddItemToTail('B', 2u);
    two.MoveItemToTail(1u);
    EXPECT_EQ(Order(two), "BA");
}

// DeleteItem and its relatives take an item away for good. RemoveListItem only unlinks it: the
// item stays usable, and the caller must link it again or delete it.
TEST(List, RemovingLeavesValuesAlive)
{
    struct Case {
        const char* what;
        std::function<int(List&)> remove;
        int result;
        const char* order;
    } cases[] = {
        {"by name", [](List& l) { return l.DeleteItem("b"); }, 1, "AC"},
        {"by null name", [](List& l) { return l.DeleteItem(static_cast<const char*>(nullptr)); }, 0, "ABC"},
        {"by id", [](List& l) { return l.DeleteItem(3u); }, 1, "AB"},
        {"by missing id", [](List& l) { return l.DeleteItem(9u); }, 0, "ABC"},
        {"by pos", [](List& l) { return l.DeleteItemByPos(0); }, 1, "BC"},
        {"by missing pos", [](List& l) { return l.DeleteItemByPos(3); }, 0, "ABC"},
        {"head", [](List& l) { return l.DeleteHeadItem(); }, 1, "BC"},
        {"tail", [](List& l) { return l.DeleteTailItem(); }, 1, "AB"},
        {"list item", [](List& l) { return l.DeleteListItem(l.GetListItem(2u)); }, 1, "AC"},
        {"null list item", [](List& l) { return l.DeleteListItem(nullptr); }, 0, "ABC"},
        {"remove null", [](List& l) { return l.RemoveListItem(nullptr); }, 0, "ABC"},
        {"remove middle, insert after tail",
         [](List& l) {
             auto* item = l.GetListItem(2u);
             return l.RemoveListItem(item) + l.InsertItemAfter(item, l.GetTail()) - 1;
         },
         1, "ACB"},
        {"remove tail, insert before head",
         [](List& l) {
             auto* item = l.GetTail();
             return l.RemoveListItem(item) + l.InsertItemBefore(item, l.GetHead()) - 1;
         },
         1, "CAB"},
        {"remove head, append",
         [](List& l) {
             auto* item = l.GetHead();
             return l.RemoveListItem(item) + l.AppendListItem(item) - 1;
         },
         1, "BCA"},
        {"insert with null anchor",
         [](List& l) {
             auto* item = l.GetTail();
             l.RemoveListItem(item);
             // Without an anchor neither insert may link the item. Both have to return 0 for the
             // sum to be 0.
             int r = l.InsertItemAfter(item, nullptr) + l.InsertItemBefore(item, nullptr);
             // The item was unlinked and both inserts refused it, so no list holds it any more and
             // it has to be freed here.
             delete item;
             return r;
         },
         0, "AB"},
    };
    for (const Case& c : cases) {
        List list;
        FillABC(list);
        EXPECT_EQ(c.remove(list), c.result) << c.what;
        EXPECT_EQ(Order(list), c.order) << c.what;
    }

    List dups;
    dups.AddItemToTail('A', "same");
    dups.AddItemToTail('B', "same");
    dups.DeleteItem("same");
    EXPECT_EQ(Order(dups), "B") << "the item nearer the head goes first";
    dups.DeleteItem("same");
    EXPECT_EQ(Order(dups), "");
    // The list has just become empty. Deleting at either end then answers 0 and must cope with
    // both end pointers being null.
    EXPECT_EQ(dups.DeleteHeadItem(), 0);
    EXPECT_EQ(dups.DeleteTailItem(), 0);

    // The list never owns what its values point to.
    Record first, second;
    ZRK_List<Record*> records;
    records.AddItemToTail(&first, 1u);
    records.AddItemToTail(&second, 2u);
    Record* out = nullptr;
    // This form passes the removed value out as it drops the item, so a caller that owns the
    // object behind it can still reach and free it.
    ASSERT_EQ(records.DeleteItem(1u, &out), 1);
    EXPECT_EQ(out, &first);
    EXPECT_EQ(out->alive, 1);
    EXPECT_EQ(records.DeleteItem(1u, &out), 0);
    // Drops the item that still points to second. Both records live on the stack, so the list must
    // not try to delete what its values point to.
    records.Clear();
    EXPECT_EQ(second.alive, 1);
}

TEST(List, SortingReordersItemsOnly)
{
    // The base id 4 is there for the counter check after the sort: the items carry ids of their
    // own, and sorting must not number them anew.
    List list(4);
    list.AddItemToTail('C', "C", 1u);
    list.AddItemToTail('A', "A", 2u);
    list.AddItemToTail('N', 3u);
    list.AddItemToTail('B', "B", 4u);
    ASSERT_EQ(list.SortItemsByName(), 1);
    EXPECT_EQ(Order(list), "NABC") << "items without a name come first";
    // Ids travel with their items. N, A, B, C were added with 3, 2, 4, 1, and this is their order
    // after the sort.
    EXPECT_EQ(Ids(list), "3,2,4,1");
    EXPECT_EQ(list.GetNextItemId(), 4u);

    // A comparison of the caller's own, given the { item, name } entries.
    auto byValueDescending = [](const void* a, const void* b) {
        auto* x = static_cast<const List::SortEntry*>(a);
        auto* y = static_cast<const List::SortEntry*>(b);
        // A positive result puts a behind b. For A (65) against N (78) it is 78 - 65 = 13, so N
        // goes first. The casts to int come before the subtraction because the unsigned values
        // would wrap where a negative result is needed.
        return static_cast<int>(y->item->GetValue()) - static_cast<int>(x->item->GetValue());
    };
    ASSERT_EQ(list.SortItems(byValueDescending), 1);
    EXPECT_EQ(Order(list), "NCBA");

    // A sort whose array cannot be allocated keeps the order.
    ZRK_SetHeapAllocFaults(1);
    EXPECT_EQ(list.SortItemsByName(), 0);
    // The armed fault is taken back before anything else allocates, so it cannot hit a later step
    // of the test.
    ZRK_SetHeapAllocFaults(0);
    EXPECT_EQ(Order(list), "NCBA");

    // An empty list sorts without allocating.
    List empty;
    ZRK_SetHeapAllocFaults(1);
    EXPECT_EQ(empty.SortItemsByName(), 1);
    // Disarming returns how many faults are still waiting. 1 means that the sort made no
    // allocation through this heap, as one would have failed and used the fault up.
    EXPECT_EQ(ZRK_SetHeapAllocFaults(0), 1u) << "the armed fault was not used";
}

// Each form that takes a name has to make its copy before it links the item or hands out an id. If
// the copy fails, the add returns 0 and leaves list, counter and out-parameters as they were.
TEST(List, FailedNameCopyIsNotReportedAsSuccess)
{
    struct Case {
        const char* what;
        std::function<int(List&, uint32_t*)> add;
    } cases[] = {
        {"head named", [](List& l, uint32_t*) { return l.AddItemToHead('X', "x"); }},
        {"tail named", [](List& l, uint32_t*) { return l.AddItemToTail('X', "x"); }},
        {"tail named new id", [](List& l, uint32_t* id) { return l.AddItemToTail('X', "x", id); }},
        {"tail named given id", [](List& l, uint32_t*) { return l.AddItemToTail('X', "x", 5u); }},
        {"tail named item out",
         [](List& l, uint32_t*) {
             ZRK_ListItem<uint32_t>* item = nullptr;
             int r = l.AddItemToTail('X', "x", &item);
             // A pointer to an item that was never linked must not reach the caller, so a non-null
             // item spoils the result with -1.
             return item ? -1 : r;
         }},
        {"pos named", [](List& l, uint32_t*) { return l.AddItemByPos('X', 1, "x"); }},
    };
    for (const Case& c : cases) {
        List list(3);
        list.AddItemToTail('A', "a");
        uint32_t id = 99;
        // Armed only after A and its name are in place, so the fault hits the add under test and
        // not the preparation.
        ZRK_SetHeapAllocFaults(1);
        EXPECT_EQ(c.add(list, &id), 0) << c.what;
        ZRK_SetHeapAllocFaults(0);
        EXPECT_EQ(Order(list), "A") << c.what << ": nothing may be linked";
        EXPECT_EQ(id, 99u) << c.what;
        EXPECT_EQ(list.GetNextItemId(), 3u) << c.what << ": no id handed out";
    }

    // A rename whose copy fails leaves the item without a name.
    List list;
    FillABC(list);
    ZRK_SetHeapAllocFaults(1);
    EXPECT_EQ(list.SetItemName(2, "beta"), 0);
    ZRK_SetHeapAllocFaults(0);
    // "-" stands for a null name: the old "b" is already gone when the copy fails. A refused null
    // or empty name is different, as it leaves the old name in place.
    EXPECT_EQ(Names(list), "a,-,c");
    EXPECT_EQ(list.GetListItem("b"), nullptr);
}

TEST(List, CopiesOwnTheirItems)
{
    Record record;
    ZRK_List<Record*> source(1);
    source.AddItemToTail(&record, "one", 1u);
    source.AddItemToTail(&record, 2u);
    uint32_t id = 0;
    // The counter still stands at the base 1, since the two ids before were given. This item
    // therefore gets 1 as well and the counter goes to 2. Looking up id 1 still finds "one", which
    // is nearer the head.
    source.AddItemToTail(&record, &id);

    auto* copy = new ZRK_List<Record*>(source);
    EXPECT_TRUE(ZRK_IsCreated(copy));
    source.Clear();
    ASSERT_EQ(copy->Count(), 3u) << "clearing the source must not touch the copy's items";
    EXPECT_STREQ(copy->GetItemNameById(1), "one");
    // The copy took over the counter at 2 and keeps it, although clearing the source has set the
    // source's own counter back to 1.
    EXPECT_EQ(copy->GetNextItemId(), 2u);
    Record* out = nullptr;
    ASSERT_EQ(copy->GetItem(2u, &out), 1);
    EXPECT_EQ(out, &record) << "values are copied, the objects behind them shared";

    ZRK_List<Record*> assigned;
    assigned.AddItemToTail(&record, "old");
    // Assignment replaces the contents: the item named "old" must be gone afterwards, not stand in
    // front of the three copied ones.
    assigned = *copy;
    // The copy ends before the assigned list is read, so the checks below pass only if that list
    // has items and names of its own.
    copy->Destroy();
    EXPECT_EQ(assigned.Count(), 3u);
    EXPECT_EQ(assigned.GetListItem("old"), nullptr);
    EXPECT_STREQ(assigned.GetItemNameByPos(0), "one");

    ZRK_List<Record*> moved(std::move(assigned));
    EXPECT_EQ(moved.Count(), 3u);
    // The moved-from list must be a proper empty list, with no head and a count of 0, so that its
    // destructor cannot free items that now belong to the other one.
    EXPECT_EQ(assigned.Count(), 0u);
    EXPECT_EQ(assigned.GetHead(), nullptr);

    // A copy that cannot copy every name says so.
    ZRK_SetHeapAllocFaults(1);
    ZRK_List<Record*> partial(moved);
    ZRK_SetHeapAllocFaults(0);
    // A constructor has no return value, so the failure is kept in the object and has to be asked
    // for. Code that copies a list must call ZRK_IsCreated before it relies on the names.
    EXPECT_FALSE(ZRK_IsCreated(&partial));
}

// Owned values: each copy is an object of its own under the source item's
// name and id, the next id follows, and deleting frees every object.
TEST(List, OwnedValuesAreCopiedAndFreedWhole)
{
    // Both constructors raise the shared counter and the destructor lowers it, so it always equals
    // the number of objects that exist. A leak leaves it above 0 at the end, a double delete
    // below.
    struct Counted {
        explicit Counted(int v, int* live) : value(v), alive(live) { ++*alive; }
        Counted(const Counted& other) : value(other.value), alive(other.alive) { ++*alive; }
        ~Counted() { --*alive; }
        int value;
        int* alive;
    };
    int alive = 0;
    ZRK_List<Counted*> source(10);
    source.AddItemToTail(new Counted(1, &alive), "one", 10u);
    source.AddItemToTail(new Counted(2, &alive), 11u);
    // 40 follows from none of the ids in the list, so finding it in the copy shows that the
    // counter itself was taken over.
    source.SetNextItemId(40);

    ZRK_List<Counted*> copy;
    ASSERT_EQ(ZRK_CopyValues(source, copy), 1);
    // Two originals and two copies. Had only the pointers been copied, the count would still be 2.
    EXPECT_EQ(alive, 4);
    ASSERT_EQ(copy.Count(), 2u);
    EXPECT_STREQ(copy.GetHead()->GetName(), "one");
    EXPECT_EQ(copy.GetTail()->GetName(), nullptr);
    EXPECT_EQ(copy.GetTail()->GetId(), 11u);
    EXPECT_EQ(copy.GetNextItemId(), 40u);
    EXPECT_NE(copy.GetHead()->GetValue(), source.GetHead()->GetValue());
    EXPECT_EQ(copy.GetTail()->GetValue()->value, 2);

    // An adopter that refuses (and frees) its copy ends the copy with 0;
    // what went before stays.
    ZRK_List<Counted*> partial;
    int calls = 0;
    EXPECT_EQ(ZRK_CopyValues(source, partial,
                             [&](Counted* c, const ZRK_ListItem<Counted*>&) {
                                 // On the second object the adopter frees the copy and returns 0,
                                 // which stops the copying. One further object is left, so the
                                 // count goes from 4 to 5.
                                 if (++calls == 2) {
                                     delete c;
                                     return 0;
                                 }
                                 return partial.AddItemToTail(c);
                             }),
              0);
    EXPECT_EQ(partial.Count(), 1u);
    EXPECT_EQ(alive, 5);

    // A null value cannot be copied.
    ZRK_List<Counted*> holes;
    // The item is linked and counted like any other. It is the copying of values that fails on
    // null, because there is no object to copy.
    holes.AddItemToTail(nullptr);
    ZRK_List<Counted*> none;
    EXPECT_EQ(ZRK_CopyValues(holes, none), 0);
    EXPECT_EQ(none.Count(), 0u);

    // Frees the five objects that are left: one of partial, two of copy and two of source. Each
    // list owns different objects, so the order does not matter.
    ZRK_DeleteValues(partial);
    ZRK_DeleteValues(copy);
    ZRK_DeleteValues(source);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(source.Count(), 0u);
    EXPECT_EQ(source.GetNextItemId(), 10u) << "ids start again at the base id";
}

TEST(List, ValueTypesOfTheSystem)
{
    // Text pointers, 64-bit values and member-function pointers are carried the same way.
    char text[] = "path";
    ZRK_List<char*> texts;
    texts.AddItemToTail(text, "first");
    char* got = nullptr;
    ASSERT_EQ(texts.GetItem("first", &got), 1);
    // Compares addresses: the list carries the pointer it was given, while the name "first" is
    // copied.
    EXPECT_EQ(got, text);

    ZRK_List<uint64_t> sizes;
    // This value needs 41 bits. Anything on the way that cuts it to 32 bits would return 0.
    sizes.AddItemToTail(uint64_t{1} << 40, 1u);
    uint64_t size = 0;
    ASSERT_EQ(sizes.GetItem(1u, &size), 1);
    EXPECT_EQ(size, uint64_t{1} << 40);

    struct Handler {
        int Run(int x) { return x + 1; }
    };
    using Method = int (Handler::*)(int);
    // A pointer to a member function is a type of its own and may be larger than a plain pointer,
    // so the list has to carry values in their full type and not as an address.
    ZRK_List<Method> handlers;
    handlers.AddItemToTail(&Handler::Run, "Run");
    Method method = nullptr;
    ASSERT_EQ(handlers.GetItem("Run", &method), 1);
    Handler h;
    EXPECT_EQ((h.*method)(1), 2);
}

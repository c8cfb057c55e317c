// The one menu record, ScrItem, and its defaults: a library of its
// own (scritem), shared by the designer, which edits the record, and the
// generator, which only reads it.
#include "scritem.h"

#include <cstring>

MenuSpec ScrItem;

const char kDefaultAuthor[] = "Written with Zentrello v1.01";
static_assert(sizeof kDefaultAuthor - 1 == 28, "the default author notice is 28 characters");

void InitDataStruc() {
    ScrItem.menuColor = 9;
    ScrItem.menuTextColor = 15;
    ScrItem.backColor = 8;
    ScrItem.borderColor = 7;
    ScrItem.borderTextColor = 0;
    // Only the text and its NUL are copied; the bytes behind stay as they were.
    std::memcpy(ScrItem.title, "A Skeleton Program", sizeof "A Skeleton Program");
    std::memcpy(ScrItem.author, kDefaultAuthor, sizeof kDefaultAuthor);
    std::memcpy(ScrItem.prompt, "Enter your choice :", sizeof "Enter your choice :");
}

// One row whose template's name leaves no room for the longest reason.
{"aVeryLongTemplateName.scr", "Menu.c", "Menu.C", Language::C},

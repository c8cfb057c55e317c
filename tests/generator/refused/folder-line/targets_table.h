// A table of eight short rows: the message of all eight takes three lines
// and fits, but with one template not found, seven names still take three
// lines and leave no room for the folder line under them.
// clang-format off
{"a.scr", "a.c", "A.C", Language::C},
{"b.scr", "b.pas", "B.PAS", Language::Pascal},
{"c.scr", "c.py", "C.PY", Language::Verbatim},
{"d.scr", "d.bas", "D.BAS", Language::Verbatim},
{"e.scr", "e.ada", "E.ADA", Language::Verbatim},
{"f.scr", "f.f77", "F.F77", Language::Verbatim},
{"g.scr", "g.java", "G.JAVA", Language::Verbatim},
{"h.scr", "h.lisp", "H.LISP", Language::Verbatim},

// A table of ten short rows whose completion message takes four lines;
// one row a line, as the build writes a table.
// clang-format off
{"a.scr", "a.c", "A.C", Language::C},
{"b.scr", "b.pas", "B.PAS", Language::Pascal},
{"c.scr", "c.py", "C.PY", Language::Verbatim},
{"d.scr", "d.bas", "D.BAS", Language::Verbatim},
{"e.scr", "e.ada", "E.ADA", Language::Verbatim},
{"f.scr", "f.f77", "F.F77", Language::Verbatim},
{"g.scr", "g.java", "G.JAVA", Language::Verbatim},
{"h.scr", "h.lisp", "H.LISP", Language::Verbatim},
{"i.scr", "i.ml", "I.ML", Language::Verbatim},
{"j.scr", "j.hs", "J.HS", Language::Verbatim},

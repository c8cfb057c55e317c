"""The generated programs compiled with warnings as errors (the commands of
compilers.txt) and run: each must end with exit code 0 on the choice 5 and
show the title on its way."""
import collections
import os
import shutil
import subprocess

Compiler = collections.namedtuple("Compiler", "name source kind made command")


def _read_table():
    table = {}
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "compilers.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, source, kind, made, command = line.split(None, 4)
                table[name] = Compiler(name, source, kind, made, command.split())
    return table


COMPILERS = _read_table()
# The compilers the checks here use, one for each generated source.
FOR_SOURCE = {"Menu.c": COMPILERS["gcc"], "Menu.pas": COMPILERS["fpc"]}


def installed(source):
    return shutil.which(FOR_SOURCE[source].command[0]) is not None


def compile_program(folder, source, into=None, optimise=False):
    """Compiles `source` of `folder` into a program in `into` (the folder
    itself by default); returns its path and the compiler's output, the path
    None when it does not compile or warns."""
    compiler = FOR_SOURCE[source]
    into = into or folder
    made = os.path.join(into, compiler.made)
    words = {"{out}": into, "{made}": made, "{source}": os.path.join(folder, source)}
    command = [compiler.command[0]] + (["-O2"] if optimise else [])
    for word in compiler.command[1:]:
        for key, value in words.items():
            word = word.replace(key, value)
        command.append(word)
    build = subprocess.run(command, capture_output=True, text=True)
    log = build.stdout + build.stderr
    warned = compiler.name.startswith("fpc") and ("Warning" in log or "Note:" in log)
    return (made if build.returncode == 0 and not warned else None), log


def compile_and_run(folder, title, report):
    """Compiles Menu.c and Menu.pas in `folder`, runs each with "5" typed and
    checks that it shows `title` (bytes, as the program writes them) and
    exits 0. Reports each program's outcome; returns how many failed."""
    failed = 0
    for source, compiler in FOR_SOURCE.items():
        if not installed(source):
            report.note("%s not installed; %s compiled by the generator's own tests only" %
                        (compiler.command[0], source))
            continue
        program, log = compile_program(folder, source)
        if program is None:
            report.fail("%s does not compile without warnings:\n%s" % (source, log))
            failed += 1
            continue
        run = subprocess.run([program], cwd=folder, input=b"5\n", capture_output=True,
                             timeout=20)
        if run.returncode != 0 or title not in run.stdout:
            report.fail("%s's program: exit %d, title %s in its output" %
                        (source, run.returncode, "found" if title in run.stdout else "not"))
            failed += 1
        else:
            report.ok("%s compiles, runs, shows the title and ends on 5" % source)
    return failed

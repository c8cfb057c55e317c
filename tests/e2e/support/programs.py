"""The generated programs compiled with warnings as errors and run: each must
end with exit code 0 on the choice 5 and show the title on its way."""
import os
import shutil
import subprocess

# Each generated source and the compiler command that builds it, warnings as
# errors. Menu.pas needs Free Pascal, which a machine may lack.
COMPILERS = {
    "Menu.c": ["gcc", "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror"],
    "Menu.pas": ["fpc", "-vw", "-Sew"],
}


def installed(source):
    return shutil.which(COMPILERS[source][0]) is not None


def compile_program(folder, source, into=None, optimise=False):
    """Compiles `source` of `folder` into a program in `into` (the folder
    itself by default); returns its path and the compiler's output, the path
    None when it does not compile."""
    into = into or folder
    program = os.path.join(into, "menu_" + os.path.splitext(source)[1][1:])
    command = list(COMPILERS[source]) + (["-O2"] if optimise else [])
    if source == "Menu.pas":
        command += ["-FE" + into, "-o" + program]
    else:
        command += ["-o", program]
    build = subprocess.run(command + [os.path.join(folder, source)], capture_output=True,
                           text=True)
    return (program if build.returncode == 0 else None), build.stdout + build.stderr


def compile_and_run(folder, title, report):
    """Compiles Menu.c and Menu.pas in `folder`, runs each with "5" typed and
    checks that it shows `title` (bytes, as the program writes them) and
    exits 0. Reports each program's outcome; returns how many failed."""
    failed = 0
    for source in COMPILERS:
        if not installed(source):
            report.note("%s not installed; %s compiled by the generator's own tests only" %
                        (COMPILERS[source][0], source))
            continue
        program, log = compile_program(folder, source)
        if program is None:
            report.fail("%s does not compile:\n%s" % (source, log))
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

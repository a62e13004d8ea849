"""Prints where this Python looks for packages under a prefix: the first of the site-packages
folders it searches that lies in the prefix's lib folder (the user's own under ~/.local, a
virtual environment's), else the standard folder there."""

import os
import site
import sys
import sysconfig

prefix = os.path.realpath(sys.argv[1])
for folder in site.getsitepackages() + [site.getusersitepackages()]:
    relative = os.path.relpath(os.path.realpath(folder), prefix)
    if relative.split(os.sep)[0] == "lib":
        print(folder)
        break
else:
    scheme = "posix_prefix" if os.name == "posix" else None
    print(sysconfig.get_path("platlib", scheme, vars={"base": prefix, "platbase": prefix}))

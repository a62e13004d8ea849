"""pip install --no-build-isolation . : the Python package moravane, its native parts built by the
project's own CMake tree (an optimised build in build/pip, for the Python that runs pip)."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).parent.resolve()
VERSION = re.search(r"project\(Moravane VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)


class CMakeBuild(build_ext):
    """Builds every native module at once with CMake, then copies each where setuptools wants it."""

    def run(self):
        build = ROOT / "build" / "pip"
        jobs = os.environ.get("JOBS", str(os.cpu_count() or 2))
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DMORAVANE_TESTS=OFF", "-DMORAVANE_BENCH=OFF", "-DMORAVANE_UI=OFF",
                        f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", build, "--target", "moravane_python_package", "-j", jobs], check=True)
        self.built = build / "python" / "moravane"
        super().run()

    def build_extension(self, ext):
        name = ext.name.rsplit(".", 1)[1]
        made = [p for p in self.built.glob(name + ".*") if p.suffix == ".so"]
        if not made:
            raise RuntimeError(f"the CMake build made no {name} module in {self.built}")
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(made[0], target)


setup(
    name="moravane",
    version=VERSION,
    description="Shaded perspective pictures and fly-through films of landscape maps",
    packages=["moravane"],
    package_dir={"": "python"},
    package_data={"moravane": ["__init__.pyi", "py.typed"]},
    ext_modules=[Extension("moravane._moravane", sources=[]), Extension("moravane._dem", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    python_requires=">=3.9",
    install_requires=["numpy"],
)

"""The example notebook runs as a script and writes its pictures and its film."""

import subprocess
import sys

from conftest import SOURCE


def test_the_example_writes_its_pictures_and_film(tmp_path):
    subprocess.run([sys.executable, SOURCE / "examples" / "notebook.py", tmp_path], check=True, capture_output=True)
    assert (tmp_path / "landscape.png").stat().st_size > 0 and (tmp_path / "landscape-evening.png").stat().st_size > 0
    assert len(list((tmp_path / "flight").glob("fly*.png"))) > 10

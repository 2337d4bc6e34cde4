#!/usr/bin/env python3
"""Makes the browser build's page from what Emscripten linked (cmake/Web.cmake
runs it after each link).

    package.py glyphs OUT.txt DIR...        every character the game can show
    package.py page LINK ASSETS WEB PAGE    the page, in PAGE

glyphs: every character of the C++ sources (.cpp, .h) and the JSON data under
the DIRs, with printable ASCII always: the texts the game shows are in those
files (the screens' texts and names, the database console's messages in
Chinese). The font is cut to them (pyftsubset).

page: PAGE is emptied and filled with
  - the linked script, WebAssembly, thread worker and packaged files, each
    named after its contents' hash (paintedherd.<hash>.wasm, ...);
  - the model files the screens name (models/...), each named after its hash,
    fetched by the page when a screen that needs them is first opened; model
    files no screen names (the test models) are left out;
  - paintedherd.html (WEB/paintedherd.html with the build's description:
    version, file names, each screen's files), manifest.webmanifest, the icons
    (WEB/icons), sw.js (WEB/sw.js with the build's version and files);
  - NAME.br and NAME.gz beside each file (brotli -q 11, gzip -9), which
    web/serve.py sends to a browser that takes them.
The build's version is the hash of all of it: a page whose files did not
change keeps its version (and its cache in the players' browsers).
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

NAME = "paintedherd"
LINKED = ["js", "wasm", "data", "worker.js"]
MODEL = re.compile(r'"((?:models)/[^"\\]+\.(?:glb|gltf))"')


def digest(data):
    return hashlib.sha256(data).hexdigest()[:12]


def hashed_name(name, data):
    """models/herds/Scene1.glb → models/herds/Scene1.<hash>.glb"""
    folder, _, file = name.rpartition("/")
    stem, _, ext = file.partition(".")
    return (folder + "/" if folder else "") + f"{stem}.{digest(data)}.{ext}"


def glyphs(out, dirs):
    seen = set(chr(c) for c in range(0x20, 0x7F))
    for d in dirs:
        for path in Path(d).rglob("*"):
            if path.suffix not in (".cpp", ".h", ".json") or not path.is_file():
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            seen.update(c for c in text if c.isprintable() and c != "\ufffd")
    Path(out).write_text("".join(sorted(seen)), encoding="utf-8")


def screens_files(assets):
    """screen → the model files its data names, relative to the assets."""
    out = {}
    # In the gallery's order: Scene2 before Scene10 (the idle fetch goes in this order).
    def order(path):
        return [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", path.stem)]
    for screen in sorted((assets / "screens").glob("*.json"), key=order):
        names = sorted(set(MODEL.findall(screen.read_text(encoding="utf-8"))))
        names = [n for n in names if (assets / n).is_file()]
        if names:
            out[screen.stem] = names
    return out


def compress(path):
    data = path.read_bytes()
    subprocess.run(["brotli", "-q", "11", "-f", "-o", f"{path}.br", str(path)], check=True)
    subprocess.run(f"gzip -9 -n -c '{path}' > '{path}.gz'", shell=True, check=True)
    return len(data), os.path.getsize(f"{path}.br"), os.path.getsize(f"{path}.gz")


def page(link, assets, web, out):
    link, assets, web, out = Path(link), Path(assets), Path(web), Path(out)
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    files = {}  # the name the script asks for → the name on the server
    for ext in LINKED:
        data = (link / f"{NAME}.{ext}").read_bytes()
        name = hashed_name(f"{NAME}.{ext}", data)
        (out / name).write_bytes(data)
        files[f"{NAME}.{ext}"] = name

    screens = {}
    models = {}
    for screen, names in screens_files(assets).items():
        entries = []
        for n in names:
            if n not in models:
                data = (assets / n).read_bytes()
                url = hashed_name(n, data)
                (out / url).parent.mkdir(parents=True, exist_ok=True)
                (out / url).write_bytes(data)
                models[n] = {"path": f"/assets/{n}", "url": url, "bytes": len(data)}
            entries.append(models[n])
        screens[screen] = entries

    icons = []
    for icon in sorted((web / "icons").glob("icon-*.png")):
        data = icon.read_bytes()
        name = f"icon-{icon.stem.split('-')[1]}.{digest(data)}.png"
        (out / name).write_bytes(data)
        size = icon.stem.split("-")[1]
        icons.append({"src": name, "sizes": f"{size}x{size}", "type": "image/png",
                      "purpose": "any maskable"})
    manifest = {
        "name": "Painted Herd", "short_name": "Painted Herd",
        "description": "Colour a herd of animals by numbers.",
        "id": f"./{NAME}.html", "start_url": f"./{NAME}.html", "scope": "./",
        "display": "standalone", "orientation": "portrait",
        "background_color": "#f4efe6", "theme_color": "#f4efe6",
        "icons": icons,
    }
    (out / "manifest.webmanifest").write_text(json.dumps(manifest, indent=1) + "\n")

    shell = [f"./{NAME}.html", "./manifest.webmanifest"] + [f"./{n}" for n in files.values()] + \
        [f"./{i['src']}" for i in icons]
    everything = hashlib.sha256()
    for name in sorted(p.relative_to(out).as_posix() for p in out.rglob("*") if p.is_file()):
        everything.update(name.encode() + b"\0" + (out / name).read_bytes())
    html = (web / f"{NAME}.html").read_text(encoding="utf-8")
    everything.update(html.encode() + (web / "sw.js").read_bytes())
    version = everything.hexdigest()[:12]
    description = {"version": version, "files": files, "screens": screens}
    html = html.replace("/*BUILD*/null", json.dumps(description, separators=(",", ":")))
    html = html.replace("PAINTEDHERD_JS", files[f"{NAME}.js"])
    (out / f"{NAME}.html").write_text(html, encoding="utf-8")
    worker = (web / "sw.js").read_text(encoding="utf-8")
    worker = worker.replace("/*VERSION*/'development'", json.dumps(version))
    worker = worker.replace("/*SHELL*/[]", json.dumps(shell))
    worker = worker.replace("/*SCENE_FILES*/[]", json.dumps(sorted("./" + m["url"] for m in models.values())))
    (out / "sw.js").write_text(worker, encoding="utf-8")
    (out / "build.json").write_text(json.dumps(description, indent=1) + "\n")

    paths = [p for p in out.rglob("*") if p.is_file()]
    with ThreadPoolExecutor(max_workers=min(6, os.cpu_count() or 1)) as pool:
        sizes = dict(zip(paths, pool.map(compress, paths)))
    up_front = [out / s.lstrip("./") for s in shell]
    raw = sum(sizes[p][0] for p in up_front)
    br = sum(sizes[p][1] for p in up_front)
    print(f"page {version}: up front {raw} bytes, {br} with brotli; "
          f"{len(models)} model files, {sum(m['bytes'] for m in models.values())} bytes, "
          f"fetched by scene")


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "glyphs":
        glyphs(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 6 and sys.argv[1] == "page":
        page(*sys.argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

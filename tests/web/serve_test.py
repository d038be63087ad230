#!/usr/bin/env python3
"""tools/web/serve sends regular files under the site's real folder and nothing else."""
import gzip
import http.client
import os
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, "..", "..", "tools", "web", "serve")


class ServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        base = cls.tmp.name
        site = os.path.join(base, "site")
        # A sibling whose name starts with the site's: a bare prefix test would let it in.
        sibling = os.path.join(base, "site-secret")
        for d in (site, os.path.join(site, "game"), os.path.join(site, "empty"), sibling):
            os.makedirs(d)
        cls.write(site, "index.html", b"<p>root</p>")
        cls.write(site, "game/index.html", b"<p>game</p>")
        cls.write(site, "page.js", b"let a = 1;")
        cls.write(site, "page.js.gz", gzip.compress(b"let a = 1;"))
        cls.write(sibling, "key.txt", b"secret")
        cls.write(base, "outside.txt", b"outside")
        os.symlink(os.path.join(base, "outside.txt"), os.path.join(site, "out.txt"))
        os.symlink(os.path.join(sibling, "key.txt"), os.path.join(site, "sib.txt"))
        # A .gz beside an ordinary file that leads out of the site.
        cls.write(site, "note.txt", b"plain")
        os.symlink(os.path.join(sibling, "key.txt"), os.path.join(site, "note.txt.gz"))
        # A link that stays inside is fine.
        os.symlink("page.js", os.path.join(site, "alias.js"))
        cls.server = subprocess.Popen(
            [sys.executable, SERVE, "--port", "0", "--dir", site],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
            env={**os.environ, "HT_SERVE_QUIET": "1"})
        line = cls.server.stdout.readline()
        cls.port = int(line.split("127.0.0.1:")[1].split("/")[0])

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(timeout=10)
        cls.server.stdout.close()
        cls.tmp.cleanup()

    @staticmethod
    def write(folder, name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    def get(self, path, gzip_ok=False):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        # The path goes out exactly as written: no client-side cleaning.
        conn.putrequest("GET", path, skip_accept_encoding=True)
        if gzip_ok:
            conn.putheader("Accept-Encoding", "gzip")
        conn.endheaders()
        r = conn.getresponse()
        body = r.read()
        conn.close()
        return r.status, dict(r.getheaders()), body

    def test_serves_the_site(self):
        for path, body in [("/", b"<p>root</p>"), ("/index.html", b"<p>root</p>"),
                           ("/game/", b"<p>game</p>"), ("/page.js", b"let a = 1;"),
                           ("/alias.js", b"let a = 1;"), ("/page.js?v=2", b"let a = 1;"),
                           ("/%70age.js", b"let a = 1;")]:
            with self.subTest(path=path):
                status, headers, got = self.get(path)
                self.assertEqual((status, got), (200, body))
                self.assertEqual(headers["Cache-Control"], "no-cache")
        status, headers, got = self.get("/page.js", gzip_ok=True)
        self.assertEqual((status, headers.get("Content-Encoding")), (200, "gzip"))
        self.assertEqual(gzip.decompress(got), b"let a = 1;")
        self.assertTrue(headers["Content-Type"].startswith("text/javascript"))

    def test_a_folder_without_its_slash_is_redirected(self):
        status, headers, _ = self.get("/game?level=1-2")
        self.assertEqual(status, 301)
        self.assertEqual(headers["Location"], "/game/?level=1-2")

    def test_refuses_what_is_not_a_file_of_the_site(self):
        for path, code in [("/out.txt", 404), ("/sib.txt", 404), ("/../site-secret/key.txt", 400),
                           ("/%2e%2e/site-secret/key.txt", 400), ("/page.js%00.txt", 400),
                           ("/%00", 400), ("/a%0ab", 400), ("/%ff", 400), ("/..%5csite-secret", 400),
                           ("/empty/", 404), ("/missing.js", 404), ("/" + "a" * 3000, 400)]:
            with self.subTest(path=path[:40]):
                status, _, body = self.get(path)
                self.assertEqual(status, code)
                self.assertNotIn(b"secret", body)
                self.assertNotIn(b"outside", body)
        # A .gz link that leads out is passed over: the plain file goes instead.
        status, headers, body = self.get("/note.txt", gzip_ok=True)
        self.assertEqual((status, body, headers.get("Content-Encoding")), (200, b"plain", None))

    def test_no_listing(self):
        status, _, body = self.get("/empty/")
        self.assertEqual(status, 404)
        self.assertNotIn(b"<a href", body)


if __name__ == "__main__":
    unittest.main(verbosity=1)

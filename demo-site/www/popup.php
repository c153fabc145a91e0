<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Popup window</title><link rel="stylesheet" href="/style.css"></head>
<body><main>
<h2>A window that the page opened</h2>
<p>It asked for its place and size: 480 x 320 at 120, 90.</p>
<p><button onclick="window.close()">Close this window</button></p>
</main></body></html>

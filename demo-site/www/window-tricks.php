<?php
// Things pages do with windows and forms, to try in the program's windows.
require __DIR__ . '/layout.php';
$posted = $_SERVER['REQUEST_METHOD'] === 'POST' ? trim((string) ($_POST['note'] ?? '')) : null;
$upload = $_FILES['file'] ?? null;
page_start('Window tricks');
?>
<div class="card">
  <p><button id="receipt" onclick="var w = window.open('', '', 'width=360,height=240');
      w.document.write('<title>Receipt</title><h3>Receipt</h3><p>Paid: 12.50</p><button onclick=window.print()>Print</button>');
      w.document.close();">Write a receipt into a blank window</button></p>
  <p><button id="sized" onclick="window.open('/popup.php', 'sized', 'width=420,height=260')">
     Open a 420 x 260 window (no place asked: centred)</button></p>
  <p><button id="exit" onclick="window.close()">Exit the program (from any page)</button></p>
</div>
<form method="post" class="card">
  <p><label>A note to post<br><input name="note" maxlength="100" required></label>
     <button type="submit">Post it</button></p>
  <?php if ($posted !== null): ?>
    <p id="posted">Posted: <?= htmlspecialchars($posted) ?>. Refresh now: the window asks before it posts again.</p>
  <?php endif; ?>
</form>
<form method="post" enctype="multipart/form-data" class="card">
  <p><label>A file to upload<br><input type="file" name="file"></label> <button type="submit">Upload</button></p>
  <?php if ($upload !== null && $upload['error'] === UPLOAD_ERR_OK): ?>
    <p id="uploaded">Received <?= htmlspecialchars($upload['name']) ?>: <?= (int) $upload['size'] ?> bytes.</p>
  <?php endif; ?>
</form>
<?php page_end();

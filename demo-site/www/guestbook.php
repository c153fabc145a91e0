<?php
require __DIR__ . '/layout.php';
require __DIR__ . '/guestbook_store.php';

$error = null;
try {
    [$pdo, $engine] = guestbook_pdo();
    if ($_SERVER['REQUEST_METHOD'] === 'POST') {
        $name = trim((string) ($_POST['name'] ?? ''));
        $message = trim((string) ($_POST['message'] ?? ''));
        if ($name !== '' && $message !== '') {
            $insert = $pdo->prepare('INSERT INTO guestbook (name, message) VALUES (?, ?)');
            $insert->execute([mb_substr($name, 0, 100), $message]);
        }
        header('Location: /guestbook.php', true, 303);
        exit;
    }
    $entries = $pdo->query('SELECT name, message, created FROM guestbook ORDER BY id DESC')->fetchAll(PDO::FETCH_ASSOC);
} catch (Throwable $e) {
    $error = $e->getMessage();
    $engine = 'none';
    $entries = [];
}

page_start('Guest book');
?>
<p class="muted">Stored in <strong id="engine"><?= htmlspecialchars($engine) ?></strong>.</p>
<?php if ($error !== null): ?>
  <p class="bad" id="error">The guest book cannot be reached: <?= htmlspecialchars($error) ?></p>
<?php endif; ?>
<form method="post" class="card">
  <p><label>Your name<br><input name="name" maxlength="100" required></label></p>
  <p><label>Message<br><textarea name="message" rows="3" cols="60" required></textarea></label></p>
  <p><button type="submit">Sign the guest book</button></p>
</form>
<div id="entries">
<?php foreach ($entries as $entry): ?>
  <div class="entry"><strong><?= htmlspecialchars($entry['name']) ?></strong>
    <span class="muted"><?= htmlspecialchars($entry['created']) ?></span>
    <div class="message"><?= nl2br(htmlspecialchars($entry['message'])) ?></div></div>
<?php endforeach; ?>
</div>
<?php page_end();

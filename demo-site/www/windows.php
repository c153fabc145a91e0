<?php
require __DIR__ . '/layout.php';
page_start('Windows');
?>
<div class="card">
  <p><button id="popup" onclick="window.open('/popup.php', 'demo_popup',
      'left=120,top=90,width=480,height=320,toolbar=no,location=no,status=no,menubar=no')">
     Open a 480 x 320 window at 120, 90</button></p>
  <p><a id="blank" href="/index.php" target="_blank">Open the home page in a new window</a></p>
  <p><a id="tricks" href="/window-tricks.php">Window tricks: a receipt written into a blank window, a
     sized popup, a posted form and its refresh, an upload, and Exit from any page</a></p>
  <p><button onclick="alert('Hello from the page')">Show an alert</button>
     <button onclick="document.getElementById('answer').textContent = confirm('Are you sure?') ? 'yes' : 'no'">Ask a question</button>
     <span id="answer"></span></p>
</div>
<?php page_end();

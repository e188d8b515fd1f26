Import-Module BitsTransfer
Set-Location $HOME
